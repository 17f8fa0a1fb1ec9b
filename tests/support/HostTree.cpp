// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/HostTree.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace bs::test {

namespace fs = std::filesystem;

HostTree ReadHostTree(const std::string& root, const std::string& skip) {
    HostTree tree;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        const fs::path& path = it->path();
        // A skipped entry is left out, and disable_recursion_pending keeps the iterator from going
        // below it when it is a directory.
        if (!skip.empty() && path.filename() == skip) {
            it.disable_recursion_pending();
            continue;
        }
        struct stat st {};
        // lstat describes a link itself rather than what it points to. An entry that cannot be
        // stat'ed, for example one removed after it was listed, is left out.
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        HostEntry entry;
        // Keeps the permission bits together with setuid, setgid and sticky, and drops the file
        // type bits: 0100644 gives 0644.
        entry.mode = static_cast<int>(st.st_mode & 07777);
        if (S_ISREG(st.st_mode)) {
            entry.type = 'f';
            std::ifstream in(path, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            entry.bytes = bytes.str();
        } else if (S_ISDIR(st.st_mode)) {
            entry.type = 'd';
        } else if (S_ISLNK(st.st_mode)) {
            entry.type = 'l';
            // For a link, bytes holds the target's name as text, not the contents of the target.
            entry.bytes = fs::read_symlink(path, ec).string();
        }
        // Keys are relative to root: root /tmp/a and path /tmp/a/b/c give "b/c".
        tree[fs::relative(path, root, ec).string()] = entry;
    }
    return tree;
}

// The file is opened after the parent directories are made. If making them fails, the open fails
// too, and the return value shows it.
bool WriteHostFile(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out.flush());
}

// Writes one line per differing path, in key order. "changed" means type, bytes or mode differ,
// since the defaulted == compares all three.
std::string HostTreeDifference(const HostTree& a, const HostTree& b) {
    std::string out;
    for (const auto& [path, entry] : a) {
        const auto it = b.find(path);
        if (it == b.end())
            out += "only before: " + path + "\n";
        else if (!(it->second == entry))
            out += "changed: " + path + "\n";
    }
    for (const auto& [path, entry] : b)
        if (!a.count(path))
            out += "only after: " + path + "\n";
    return out;
}

} // namespace bs::test
