// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the fuzz targets share: temporary drives in memory, a picture of a host directory tree
// to prove what a run wrote, and a check that stops the run so that libFuzzer keeps the input.
#include <initializer_list>
#include <map>
#include <string>

namespace bs::fuzz {

// Temporary drives go to /dev/shm when it can be used (unless BRACKENSHADE_TEST_TMPDIR names
// a place already): a run then costs no disk writes and no real flushes.
void PreferMemoryBackedTemp();

// Every entry below a host directory, by relative path: directories end with "/" and map to
// an empty string, files map to their contents, symbolic links to "->" and their target.
using HostTree = std::map<std::string, std::string>;
HostTree SnapshotTree(const std::string& hostDir);

// The entries of a tree that lie outside the given top-level names of the directory.
HostTree Without(const HostTree& tree, std::initializer_list<const char*> topLevelNames);

// The paths in which two trees differ, one a line, for a failure message.
std::string Difference(const HostTree& expected, const HostTree& actual);

// Removes everything inside a host directory, read-only entries included.
void ClearDirectory(const std::string& hostDir);

// A host file's bytes; empty when it cannot be read.
std::string ReadHostFile(const std::string& hostPath);

[[noreturn]] void Fail(const char* file, int line, const char* condition,
                       const std::string& detail);

} // namespace bs::fuzz

// Stops the run when a property does not hold; the input becomes a crash file.
#define FUZZ_CHECK(condition, detail)                                                              \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::bs::fuzz::Fail(__FILE__, __LINE__, #condition, (detail));                            \
    } while (false)
