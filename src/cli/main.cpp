// SPDX-License-Identifier: GPL-3.0-or-later
// brackenshade-cli: the folder engine for scripts.
#include <cstdio>
#include <cstring>

#include "cli/CliTexts.h"
#include "cli/Command.h"
#include "cli/Session.h"
#include "lang/Language.h"
#include "platform/ProcessHardening.h"

namespace {

// The language of every line, usage errors included: the last --language that names one (as
// the options take the last), else the locale's.
std::optional<bs::Language> LanguageOfCommandLine(int argc, char** argv) {
    std::optional<bs::Language> chosen;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--") == 0)
            break;
        const char* name = std::strcmp(arg, "--language") == 0 && i + 1 < argc ? argv[i + 1]
                           : std::strncmp(arg, "--language=", 11) == 0         ? arg + 11
                                                                               : nullptr;
        if (name != nullptr)
            if (auto language = bs::LanguageFromName(name))
                chosen = language;
    }
    return chosen ? chosen : bs::LanguageFromName(bs::LanguageNameFromLocale());
}

} // namespace

int main(int argc, char** argv) {
    using namespace bs::cli;
    // Passwords and plain file data pass through this process: no core dump may keep them.
    bs::DisableCoreDumps();
    SetCliLanguage(LanguageOfCommandLine(argc, argv));
    Options options;
    std::string error;
    switch (ParseOptions(argc, argv, options, error)) {
    case Parsed::Help:
        if (options.command.empty())
            return RunHelp({});
        return RunHelp({options.command});
    case Parsed::Version:
        std::fputs(VersionText().c_str(), stdout);
        return kExitDone;
    case Parsed::Usage:
        return UsageError(error);
    case Parsed::Run:
        break;
    }
    const CommandInfo* info = FindCommand(options.command);
    if (info == nullptr)
        return UsageError(Tr(CliText::UnknownCommand, {options.command}));
    // An option the command does nothing with would be ignored without a word.
    if (const std::string problem = OptionProblem(*info, options.commandOptions, options.strong);
        !problem.empty())
        return UsageError(problem);
    auto command = MakeCommand(options.command);
    if (const std::string problem = command->ArgumentProblem(options.args.size()); !problem.empty())
        return UsageError(options.command + " " + problem);
    if (options.command == "help")
        return RunHelp(options.args);
    Session session(options);
    if (!session.Init(error))
        return UsageError(error);
    if (info->onlyReads && session.NamedConfigDirMissing())
        return session.RefuseMissingConfigDir();
    const int status = command->Run(session);
    if (status == kExitCancelled)
        session.Say(Tr(CliText::Cancelled));
    else if (status != kExitDone && status != kExitUsage && !session.ui().SaidSomething())
        session.Say(Tr(CliText::CommandFailed, {options.command})); // every refusal above says
                                                                    // more; a last net
                                                                    // (usage errors say theirs
                                                                    // directly)
    return status;
}
