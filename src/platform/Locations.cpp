// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Locations.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/LinuxPlatform.h"

namespace bs {

namespace fs = std::filesystem;

// Takes $HOME when it is set and not empty, else the home directory from the password database for
// the real user ID, else "/". A lookup that fails, finds no entry or needs more than the 16 KiB
// buffer for the entry's strings also ends at "/".
std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return home;
    std::vector<char> buffer(16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->pw_dir;
    return "/";
}

// weakly_canonical follows links and folds dots for the part of the path that exists. When it
// reports an error, only a lexical fold is done and no link is followed. Trailing slashes are then
// cut, keeping a lone "/": "/a/b/" gives "/a/b".
std::string ResolvedHostPath(const std::string& path) {
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(fs::path(path), ec);
    if (ec)
        resolved = fs::path(path).lexically_normal();
    std::string text = resolved.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// A relative dir is made absolute against the process's working directory and folded lexically,
// without following links. When that fails, dir comes back unchanged.
std::string AbsoluteDirectory(const std::string& dir) {
    std::error_code ec;
    fs::path path = fs::absolute(dir, ec);
    if (ec)
        return dir;
    path = path.lexically_normal();
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// The order is: an explicit BRACKENSHADE_CONFIG_DIR (made absolute), then
// $XDG_CONFIG_HOME/brackenshade when that variable is an absolute path, then the home directory's
// .config/brackenshade.
std::string ConfigDirectory() {
    if (const char* chosen = std::getenv("BRACKENSHADE_CONFIG_DIR"); chosen && chosen[0] != '\0')
        return AbsoluteDirectory(chosen);
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base-directory rules say.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
        return std::string(xdg) + "/brackenshade";
    return HomeDirectory() + "/.config/brackenshade";
}

// Starts from the directory of the running executable, or the working directory when
// /proc/self/exe cannot be read. That directory is used as it is when brackenshade.png or a help
// directory lies beside the program. Otherwise it is the sibling share directory: /usr/bin gives
// /usr/share/brackenshade.
std::string AssetDirectory() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const fs::path dir = ec ? fs::current_path(ec) : exe.parent_path();
    if (fs::exists(dir / "brackenshade.png", ec) || fs::is_directory(dir / "help", ec))
        return dir.string();
    return (dir / ".." / "share" / "brackenshade").lexically_normal().string();
}

bool EnsureConfigDirectory(const std::string& dir) {
    std::error_code ec;
    if (fs::is_directory(dir, ec))
        return true;
    const fs::path parent = fs::path(dir).parent_path();
    // Missing parents are created with the default mode. Only the final directory gets 0700.
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
        fs::create_directories(parent, ec);
        if (ec)
            return false;
    }
    if (::mkdir(dir.c_str(), 0700) == 0)
        return true;
    // EEXIST means something took the name between the first check and mkdir. That counts as
    // success only when it is a directory.
    return errno == EEXIST && fs::is_directory(dir, ec);
}

} // namespace bs
