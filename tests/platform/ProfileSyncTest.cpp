// SPDX-License-Identifier: GPL-3.0-or-later
// A profile is replaced by writing a temporary file and renaming it over the old one; the new
// file's data must be flushed before the rename, or a power cut just after it can leave an
// empty or partial settings file under the real name. The order is seen by standing in for the
// C library's fsync and rename in this test program (its own definitions take precedence over
// the shared library's) and passing each call on.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/TempDrives.h"

namespace {

// The file a call is about, by device and inode: the platform reaches paths through its own
// directory handles, so names would not compare.
using FileKey = std::pair<std::uint64_t, std::uint64_t>;

struct Call {
    bool rename = false; // else fsync
    FileKey file;        // the file flushed, or the file renamed
};

bool recording = false;
std::vector<Call> calls;

template <typename F> F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

FileKey KeyOf(const struct stat& st) {
    return {st.st_dev, st.st_ino};
}

} // namespace

extern "C" int fsync(int fd) {
    static const auto real = Next<int (*)(int)>("fsync");
    struct stat st {};
    if (recording && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        calls.push_back({false, KeyOf(st)});
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    static const auto real = Next<int (*)(const char*, const char*)>("rename");
    struct stat st {};
    if (recording && ::lstat(from, &st) == 0)
        calls.push_back({true, KeyOf(st)});
    return real(from, to);
}

namespace bs {
namespace {

TEST(ProfileSync, TheNewFileIsFlushedBeforeItIsRenamedIntoPlace) {
    TempDrives drives;
    Platform& p = drives.Platform();
    const std::string ini = drives.ConfigDir() + "/Brackenshade.INI";
    ASSERT_TRUE(p.WriteProfileString(ini, "Settings", "AutoEncrypt", "1"));

    calls.clear();
    recording = true;
    const bool written = p.WriteProfileString(ini, "Settings", "TrashFiles", "0");
    recording = false;
    ASSERT_TRUE(written);
    EXPECT_EQ(p.ReadProfileString(ini, "Settings", "TrashFiles", ""), "0");

    struct stat now {};
    ASSERT_EQ(::stat(ini.c_str(), &now), 0);
    std::size_t renamed = calls.size();
    for (std::size_t i = 0; i < calls.size(); ++i)
        if (calls[i].rename && calls[i].file == KeyOf(now))
            renamed = i;
    ASSERT_LT(renamed, calls.size()) << "the settings file was not renamed into place";
    bool flushedBefore = false;
    for (std::size_t i = 0; i < renamed; ++i)
        flushedBefore = flushedBefore || (!calls[i].rename && calls[i].file == KeyOf(now));
    EXPECT_TRUE(flushedBefore) << "the new file was not flushed before the rename";
}

} // namespace
} // namespace bs
