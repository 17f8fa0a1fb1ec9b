// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the tests over committed definition files share: the files of the tree they were made
// from, and where a committed file stands on the host and on its drive.
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace bs::test {

struct FixtureFile {
    const char* path;
    std::size_t size;
    int attr;
    int mode;
};

inline std::string ReadHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// "C/123456.FLD" (as committed) -> "C:\Brackenshade.DIR\123456.FLD".
inline std::string DefinitionPath(const std::string& rel) {
    return rel.substr(0, 1) + ":\\Brackenshade.DIR\\" + rel.substr(2);
}

} // namespace bs::test
