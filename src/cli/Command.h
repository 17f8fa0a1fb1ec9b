#pragma once
// One class per command of the command-line tool.
#include <memory>
#include <string>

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
        return count == 0 ? std::string() : "takes no arguments";
    }
    virtual int Run(Session& session) = 0;
};

std::unique_ptr<Command> MakeCommand(const std::string& name);

// A usage error: one line on standard error pointing to --help; returns kExitUsage.
int UsageError(const std::string& problem);

} // namespace bs::cli
