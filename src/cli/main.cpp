// brackenshade-cli: the folder engine for scripts.
#include <cstdio>

#include "cli/Command.h"
#include "cli/Session.h"
#include "cli/Signals.h"

int main(int argc, char** argv) {
    using namespace bs::cli;
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        if (error.empty()) {
            std::fputs(UsageText().c_str(), stdout);
            return kExitDone;
        }
        std::fprintf(stderr, "brackenshade-cli: %s\n%s", error.c_str(), UsageText().c_str());
        return kExitUsage;
    }
    auto command = MakeCommand(options.command);
    const int count = static_cast<int>(options.args.size());
    if (!command || count < command->MinArgs() ||
        (command->MaxArgs() >= 0 && count > command->MaxArgs())) {
        std::fprintf(stderr, "brackenshade-cli: wrong use of '%s'\n%s", options.command.c_str(),
                     UsageText().c_str());
        return kExitUsage;
    }
    Session session(options);
    if (!session.Init(error)) {
        std::fprintf(stderr, "brackenshade-cli: %s\n%s", error.c_str(), UsageText().c_str());
        return kExitUsage;
    }
    InstallCancelSignals();
    return command->Run(session);
}
