// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reaching an entry below a drive without following a symbolic link on the way. Each directory
// from the drive's root down to the entry's parent is opened relative to the one before it with
// O_NOFOLLOW, so a directory that is (or becomes) a link is refused, not entered; the calls are
// then made on the name relative to that open parent. Host paths ("/...") are used as they are.
//
// System calls that take only a path are given "/proc/self/fd/N/name": the kernel goes to the
// open directory N itself, so only the last component is looked up by the call, and followed
// only when the call follows links.
#include <optional>
#include <string>

#include "platform/PathMapping.h"

namespace bs {

class Anchor {
public:
    // nullopt (errno set) when a directory on the way is missing, not a directory, or a link.
    static std::optional<Anchor> Open(const ResolvedPath& path);

    Anchor(Anchor&& other) noexcept;
    Anchor& operator=(Anchor&&) = delete;
    Anchor(const Anchor&) = delete;
    ~Anchor();

    int directory() const { return dir_; }
    const std::string& name() const { return name_; } // "." for the drive's root
    bool followLinks() const { return followLinks_; }
    const std::string& path() const { return path_; } // the /proc form
    // The same as a ResolvedPath, for code written against host paths.
    ResolvedPath Resolved() const { return ResolvedPath{path_, followLinks_, {}, {}}; }

private:
    Anchor(int dir, std::string name, bool followLinks);

    int dir_;
    std::string name_;
    bool followLinks_;
    std::string path_;
};

// The lookup a kernel without openat2 gets (one directory at a time, each opened without
// following a link), chosen on any kernel: for tests of that way. Off by default.
void UseStepwiseLookup(bool on);

} // namespace bs
