// brackenshade-cli: the folder engine for scripts.
#include <cstdio>

#include "cli/Command.h"
#include "cli/Session.h"
#include "platform/ProcessHardening.h"

int main(int argc, char** argv) {
    using namespace bs::cli;
    // Passwords and plain file data pass through this process: no core dump may keep them.
    bs::DisableCoreDumps();
    Options options;
    std::string error;
    switch (ParseOptions(argc, argv, options, error)) {
    case Parsed::Help:
        std::fputs(UsageText().c_str(), stdout);
        return kExitDone;
    case Parsed::Version:
        std::fputs(VersionText().c_str(), stdout);
        return kExitDone;
    case Parsed::Usage:
        return UsageError(error);
    case Parsed::Run:
        break;
    }
    auto command = MakeCommand(options.command);
    if (!command)
        return UsageError("unknown command '" + options.command + "'");
    if (const std::string problem = command->ArgumentProblem(options.args.size()); !problem.empty())
        return UsageError(options.command + " " + problem);
    Session session(options);
    if (!session.Init(error))
        return UsageError(error);
    const int status = command->Run(session);
    if (status == kExitCancelled)
        session.Say("cancelled; the interrupted run was rolled back");
    else if (status != kExitDone && !session.ui().SaidSomething())
        session.Say(options.command + " failed"); // every refusal above says more; a last net
    return status;
}
