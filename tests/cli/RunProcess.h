// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a program with arguments and standard input, and collects its output and exit status.
// With asUser (a uid, as root only), the program runs as that user and its group of that number.
#include <map>
#include <string>
#include <vector>

namespace bs::test {

struct ProcessResult {
    int status = -1; // the exit code, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = {},
                         const std::map<std::string, std::string>& env = {},
                         const std::string& workingDirectory = {}, int asUser = -1);

} // namespace bs::test
