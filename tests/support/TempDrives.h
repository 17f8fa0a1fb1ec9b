// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh temporary directory tree standing for drives, and a LinuxPlatform mapping them.
//
//   TempDrives drives({'C', 'D'});              // C: and D:, fixed
//   drives.WriteFile("C:\\docs\\a.txt", "hi");  // parent directories are made
//   Platform& p = drives.Platform();
//
// The root lies where extended attributes work when any candidate allows them
// ($BRACKENSHADE_TEST_TMPDIR, $TMPDIR, /var/tmp, /tmp, the working directory); everything is
// removed in the destructor, read-only directories included.
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/LinuxPlatform.h"

namespace bs {

class TempDrives {
public:
    explicit TempDrives(std::initializer_list<char> letters = {'C'});
    explicit TempDrives(const std::vector<std::pair<char, DriveType>>& drives);
    ~TempDrives();
    TempDrives(const TempDrives&) = delete;
    TempDrives& operator=(const TempDrives&) = delete;

    // The drive map; changes count until Platform() is first called (the Windows and system
    // directories, more drives).
    DriveMap& Map();
    // The platform over the map, made on first use.
    LinuxPlatform& Platform();

    const std::string& Root() const { return root_; }
    bool XattrsWork() const { return xattrsWork_; }
    // The host directory of a drive (made for every drive the constructor named).
    std::string DriveDir(char letter) const;
    // The host path of letter + ":\" + rest, e.g. HostPath('C', "sub\\file").
    std::string HostPath(char letter, const std::string& rest) const;
    // The host path of a DOS path; empty when its drive is not mapped.
    std::string HostPath(const std::string& dosPath) const;

    // Writes a host file for a DOS path, making its parent directories; false on failure.
    bool WriteFile(const std::string& dosPath, const std::string& bytes);
    // The bytes of the file; empty when it cannot be read.
    std::string ReadFile(const std::string& dosPath) const;
    // Makes a directory and its parents for a DOS path.
    bool MakeDirectory(const std::string& dosPath);
    // Takes a drive's directory away (as an unmounted disk) or brings it back; false on failure.
    bool SetDriveAway(char letter, bool away);

    // A private (0700) configuration directory inside the root.
    std::string ConfigDir() const { return root_ + "/config"; }

private:
    void Init(const std::vector<std::pair<char, DriveType>>& drives);

    std::string root_;
    bool xattrsWork_ = false;
    DriveMap map_;
    std::optional<LinuxPlatform> platform_;
};

} // namespace bs
