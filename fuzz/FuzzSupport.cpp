// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace bs::fuzz {

namespace fs = std::filesystem;

void PreferMemoryBackedTemp() {
    // A value already in the environment wins, and setenv's last argument 0 also keeps one set in
    // the meantime.
    if (std::getenv("BRACKENSHADE_TEST_TMPDIR") != nullptr)
        return;
    struct stat st {};
    // /dev/shm must exist, be a directory and be writable by this process; otherwise nothing is
    // set and the usual temporary place stays.
    if (::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && ::access("/dev/shm", W_OK) == 0)
        ::setenv("BRACKENSHADE_TEST_TMPDIR", "/dev/shm", 0);
}

HostTree SnapshotTree(const std::string& hostDir) {
    HostTree tree;
    std::error_code ec;
    // Errors land in ec and end the walk quietly: a directory that cannot be opened or stepped
    // through yields the entries gathered so far.
    for (auto it = fs::recursive_directory_iterator(hostDir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string relative = fs::relative(it->path(), hostDir, ec).string();
        // The link test comes first because is_directory follows links; a link to a directory is
        // recorded by its target, not walked into.
        if (it->is_symlink(ec))
            tree[relative] = "->" + fs::read_symlink(it->path(), ec).string();
        else if (it->is_directory(ec))
            tree[relative + "/"] = "";
        else
            tree[relative] = ReadHostFile(it->path().string());
    }
    return tree;
}

HostTree Without(const HostTree& tree, std::initializer_list<const char*> topLevelNames) {
    HostTree rest;
    for (const auto& [path, contents] : tree) {
        bool excluded = false;
        for (const char* name : topLevelNames) {
            const std::string prefix = std::string(name) + "/";
            // The trailing "/" keeps "drive-c/docs" from excluding "drive-c/docsX/..." while still
            // excluding the directory's own key "drive-c/docs/".
            excluded = excluded || path.compare(0, prefix.size(), prefix) == 0;
        }
        if (!excluded)
            rest.emplace(path, contents);
    }
    return rest;
}

std::string Difference(const HostTree& expected, const HostTree& actual) {
    std::string lines;
    for (const auto& [path, contents] : expected) {
        const auto it = actual.find(path);
        if (it == actual.end())
            lines += "gone: " + path + "\n";
        else if (it->second != contents)
            lines += "changed: " + path + "\n";
    }
    // The second pass finds only paths missing from expected, so every "gone" and "changed" line
    // comes before any "new" one.
    for (const auto& [path, contents] : actual)
        if (expected.find(path) == expected.end())
            lines += "new: " + path + "\n";
    return lines;
}

void ClearDirectory(const std::string& hostDir) {
    std::error_code ec;
    // Entries of a directory without write permission cannot go: give it back first.
    for (auto it = fs::recursive_directory_iterator(hostDir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Links are skipped because chmod follows them and would change the target's mode.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            ::chmod(it->path().c_str(), 0700);
    }
    // Only the children are removed; hostDir itself stays for the next run.
    for (const auto& entry : fs::directory_iterator(hostDir, ec))
        fs::remove_all(entry.path(), ec);
}

std::string ReadHostFile(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Fail(const char* file, int line, const char* condition, const std::string& detail) {
    std::fprintf(stderr, "\n%s:%d: check failed: %s\n%s\n", file, line, condition, detail.c_str());
    // The message is flushed before abort, which libFuzzer takes as a crash.
    std::fflush(stderr);
    std::abort();
}

} // namespace bs::fuzz
