// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One class per command of the command-line tool, and the table that names them.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cli/CliTexts.h"

namespace bs::cli {

class Session;

// Exit statuses.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitWrongPassword = 3;
inline constexpr int kExitCancelled = 130;

class Command {
public:
    virtual ~Command() = default;
    // What is wrong with this many arguments ("needs a FOLDER ..."), empty when they fit.
    virtual std::string ArgumentProblem(std::size_t count) const {
        return count == 0 ? std::string() : Tr(CliText::NoArguments);
    }
    virtual int Run(Session& session) = 0;
};

struct CommandInfo {
    const char* name;
    const char* arguments; // as the usage shows them: "FOLDER DIR..."
    CliText help;
    // It only reads the configuration: a configuration directory that was named and does not
    // exist is then a mistake worth saying, not an empty list.
    bool onlyReads;
    // The options that are the command's own, as the usage names them ("--strong
    // --no-recovery-key"); every command also takes the common ones.
    const char* options;
    // The exit statuses it can end with, as the manual's EXIT STATUS lists them ("0 1 2").
    const char* statuses;
};

// The options that belong to some commands only; they are refused with any other.
inline constexpr const char* kCommandOptions[] = {"--strong", "--no-recovery-key", "--replace",
                                                  "--accept-older", "--accept-unsigned"};
// Every exit status, in the manual's order.
inline constexpr int kExitStatuses[] = {kExitDone, kExitFailed, kExitUsage, kExitWrongPassword,
                                        kExitCancelled};

// Every command, in the order the usage lists them.
std::span<const CommandInfo> CommandTable();
const CommandInfo* FindCommand(const std::string& name);
std::unique_ptr<Command> MakeCommand(const std::string& name);

// The whole usage, and one command's.
std::string UsageText();
std::string CommandUsageText(const CommandInfo& info);

// The command's exit statuses, in the order given.
std::vector<int> StatusesOf(const CommandInfo& info);

// Whether the command takes the option (one of kCommandOptions, or a common one).
bool TakesOption(const CommandInfo& info, const std::string& option);
// A command-specific option given to a command that does nothing with it: the usage problem,
// empty when there is none. strong: --strong was given too.
std::string OptionProblem(const CommandInfo& info, const std::vector<std::string>& given,
                          bool strong);

// Prints the whole usage (no argument) or one command's on standard output; an unknown command
// is a usage error.
int RunHelp(const std::vector<std::string>& args);

// A usage error: one line on standard error pointing to --help; returns kExitUsage.
int UsageError(const std::string& problem);

} // namespace bs::cli
