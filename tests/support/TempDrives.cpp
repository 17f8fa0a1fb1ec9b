// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TempDrives.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/PathMapping.h"

namespace bs {
namespace {

namespace fs = std::filesystem;

// The probe creates a one-byte file, tries to set a user attribute on it, then unlinks it. Only
// whether setxattr succeeded is kept.
bool XattrsWorkIn(const std::string& dir) {
    const std::string probe = dir + "/.xattr-probe";
    { std::ofstream(probe).put('x'); }
    const bool ok = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    ::unlink(probe.c_str());
    return ok;
}

// A new directory where extended attributes work if any candidate allows them.
std::string MakeRoot(bool& xattrsWork) {
    std::vector<std::string> candidates;
    // Only absolute values are taken from these variables; unset, empty or relative ones are
    // skipped.
    for (const char* var : {"BRACKENSHADE_TEST_TMPDIR", "TMPDIR"}) {
        if (const char* v = std::getenv(var); v != nullptr && v[0] == '/')
            candidates.emplace_back(v);
    }
    candidates.insert(candidates.end(), {"/var/tmp", "/tmp"});
    std::error_code ec;
    // When the working directory cannot be read, ec is set and an empty string is pushed, so the
    // template for that base becomes /brackenshade-test-XXXXXX at the file system root.
    candidates.push_back(fs::current_path(ec).string());

    // The first directory made without working attributes is kept as the fallback and later ones
    // are removed, so at most one directory outlives the loop.
    std::string fallback;
    for (const auto& base : candidates) {
        std::string dir = base + "/brackenshade-test-XXXXXX";
        // mkdtemp replaces the XXXXXX in the string itself, so dir names the new directory
        // afterwards.
        if (::mkdtemp(dir.data()) == nullptr)
            continue;
        if (XattrsWorkIn(dir)) {
            if (!fallback.empty())
                fs::remove_all(fallback, ec);
            xattrsWork = true;
            return dir;
        }
        if (fallback.empty())
            fallback = dir;
        else
            fs::remove_all(dir, ec);
    }
    // This throws only when mkdtemp failed for every candidate.
    if (fallback.empty())
        throw std::runtime_error("no temporary directory can be made");
    xattrsWork = false;
    return fallback;
}

// Directories need the owner's permissions back before their entries can go.
void MakeRemovable(const fs::path& dir) {
    ::chmod(dir.c_str(), 0700);
    std::error_code ec;
    // The chmod comes before the listing so that the directory can be read. Symlinks to
    // directories are not followed, and errors are swallowed through ec.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.is_directory(ec) && !entry.is_symlink(ec))
            MakeRemovable(entry.path());
    }
}

} // namespace

TempDrives::TempDrives(std::initializer_list<char> letters) {
    std::vector<std::pair<char, DriveType>> drives;
    for (char letter : letters)
        drives.emplace_back(letter, DriveType::Fixed);
    Init(drives);
}

TempDrives::TempDrives(const std::vector<std::pair<char, DriveType>>& drives) {
    Init(drives);
}

void TempDrives::Init(const std::vector<std::pair<char, DriveType>>& drives) {
    // The root is chosen first because ConfigDir and every drive directory are built from it.
    root_ = MakeRoot(xattrsWork_);
    ::mkdir(ConfigDir().c_str(), 0700);
    for (const auto& [letter, type] : drives) {
        const auto index = DriveIndex(letter);
        if (!index)
            throw std::invalid_argument("not a drive letter");
        // The directory name comes from the lowercase letter of the index, so index 2 gives
        // drive-c. A repeated letter maps to the same directory again.
        const std::string dir = root_ + "/drive-" + static_cast<char>('a' + *index);
        ::mkdir(dir.c_str(), 0755);
        map_.drives[static_cast<std::size_t>(*index)] = DriveMapping{dir, type};
    }
}

TempDrives::~TempDrives() {
    platform_.reset();
    std::error_code ec;
    // Owner permissions are restored throughout the tree before remove_all runs.
    MakeRemovable(root_);
    fs::remove_all(root_, ec);
}

DriveMap& TempDrives::Map() {
    // Refusing once the platform exists means every accepted change is in place before the
    // platform is built from map_.
    if (platform_)
        throw std::logic_error("the drive map cannot change once the platform exists");
    return map_;
}

LinuxPlatform& TempDrives::Platform() {
    // The platform is built from map_ as it stands at the first call.
    if (!platform_)
        platform_.emplace(map_);
    return *platform_;
}

std::string TempDrives::DriveDir(char letter) const {
    const auto index = DriveIndex(letter);
    // An empty string means a non-letter or a drive that was never mapped.
    if (!index || !map_.drives[static_cast<std::size_t>(*index)])
        return {};
    return map_.drives[static_cast<std::size_t>(*index)]->directory;
}

std::string TempDrives::HostPath(char letter, const std::string& rest) const {
    return HostPath(std::string(1, letter) + ":\\" + rest);
}

std::string TempDrives::HostPath(const std::string& dosPath) const {
    // The path is resolved with an empty current directory; any failure of ResolvePath yields an
    // empty string.
    const auto resolved = ResolvePath(map_, std::string(), dosPath);
    return resolved ? resolved->host : std::string();
}

bool TempDrives::WriteFile(const std::string& dosPath, const std::string& bytes) {
    const std::string host = HostPath(dosPath);
    if (host.empty())
        return false;
    std::error_code ec;
    // Errors while making parents are ignored. A failed open then makes the flush fail, and the
    // result is false.
    fs::create_directories(fs::path(host).parent_path(), ec);
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

std::string TempDrives::ReadFile(const std::string& dosPath) const {
    std::ifstream in(HostPath(dosPath), std::ios::binary);
    // When the file cannot be opened the stream is failed and the range is empty, which looks the
    // same as an empty file.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempDrives::MakeDirectory(const std::string& dosPath) {
    const std::string host = HostPath(dosPath);
    std::error_code ec;
    fs::create_directories(host, ec);
    // With an empty host path, create_directories only fails into ec; the emptiness check keeps
    // that from reading as success.
    return !host.empty() && fs::is_directory(host, ec);
}

bool TempDrives::SetDriveAway(char letter, bool away) {
    const std::string dir = DriveDir(letter);
    std::error_code ec;
    // The directory is renamed beside itself with a .away suffix. Asking twice in the same
    // direction fails because the source is gone, and an unmapped letter renames an empty path,
    // which also fails.
    if (away)
        fs::rename(dir, dir + ".away", ec);
    else
        fs::rename(dir + ".away", dir, ec);
    return !ec;
}

} // namespace bs
