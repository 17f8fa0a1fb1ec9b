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
    // Number of arguments: at least min, at most max (-1: any).
    virtual int MinArgs() const { return 0; }
    virtual int MaxArgs() const { return 0; }
    virtual int Run(Session& session) = 0;
};

std::unique_ptr<Command> MakeCommand(const std::string& name);

} // namespace bs::cli
