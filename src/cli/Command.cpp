// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Command.h"

#include <cstdio>

#include "cli/Commands.h"
#include "cli/Session.h"

namespace bs::cli {

namespace {

constexpr CommandInfo kCommands[] = {
    {"list", "", CliText::HelpList, true},
    {"master-password", "", CliText::HelpMasterPassword, false},
    {"create", "NAME DIR...", CliText::HelpCreate, false},
    {"passwd", "FOLDER", CliText::HelpPasswd, false},
    {"recover", "FOLDER", CliText::HelpRecover, false},
    {"rename", "FOLDER NEW", CliText::HelpRename, false},
    {"add-dir", "FOLDER DIR...", CliText::HelpAddDir, false},
    {"remove-dir", "FOLDER DIR...", CliText::HelpRemoveDir, false},
    {"convert", "FOLDER", CliText::HelpConvert, false},
    {"delete", "FOLDER", CliText::HelpDelete, false},
    {"encrypt", "FOLDER", CliText::HelpEncrypt, false},
    {"decrypt", "FOLDER", CliText::HelpDecrypt, false},
    {"encrypt-all", "", CliText::HelpEncryptAll, false},
    {"settings", "[autoencrypt=on|off] [trashfiles=on|off]", CliText::HelpSettings, false},
    {"texts", "", CliText::HelpTexts, false},
    {"help", "[COMMAND]", CliText::HelpHelp, false},
};

// Text wrapped to lines of at most width columns (a UTF-8 character is one column), each
// line after the indent.
std::string Wrapped(const std::string& text, std::size_t indent, std::size_t width) {
    const auto columns = [](const std::string& s) {
        std::size_t n = 0;
        for (unsigned char c : s)
            n += (c & 0xC0) != 0x80;
        return n;
    };
    std::string out, line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        if (!line.empty() && indent + columns(line) + 1 + columns(word) > width) {
            out += std::string(indent, ' ') + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        start = end + 1;
    }
    if (!line.empty())
        out += std::string(indent, ' ') + line + "\n";
    return out;
}

std::string Synopsis(const CommandInfo& info) {
    return std::string(info.name) + (*info.arguments ? " " : "") + info.arguments;
}

std::string Option(const char* name, CliText help) {
    return "  " + std::string(name) + "\n" + Wrapped(Tr(help), 6, 79);
}

} // namespace

std::span<const CommandInfo> CommandTable() {
    return kCommands;
}

const CommandInfo* FindCommand(const std::string& name) {
    for (const CommandInfo& info : kCommands)
        if (name == info.name)
            return &info;
    return nullptr;
}

std::unique_ptr<Command> MakeCommand(const std::string& name) {
    if (name == "list")
        return std::make_unique<ListCommand>();
    if (name == "master-password")
        return std::make_unique<MasterPasswordCommand>();
    if (name == "create")
        return std::make_unique<CreateCommand>();
    if (name == "passwd")
        return std::make_unique<PasswdCommand>();
    if (name == "recover")
        return std::make_unique<RecoverCommand>();
    if (name == "rename")
        return std::make_unique<RenameCommand>();
    if (name == "add-dir")
        return std::make_unique<AddDirCommand>();
    if (name == "remove-dir")
        return std::make_unique<RemoveDirCommand>();
    if (name == "convert")
        return std::make_unique<ConvertCommand>();
    if (name == "delete")
        return std::make_unique<DeleteCommand>();
    if (name == "encrypt")
        return std::make_unique<EncryptCommand>();
    if (name == "encrypt-all")
        return std::make_unique<EncryptAllCommand>();
    if (name == "decrypt")
        return std::make_unique<DecryptCommand>();
    if (name == "settings")
        return std::make_unique<SettingsCommand>();
    if (name == "texts")
        return std::make_unique<TextsCommand>();
    if (name == "help")
        return std::make_unique<HelpCommand>();
    return nullptr;
}

std::string UsageText() {
    std::string text = Tr(CliText::HelpUsage) + " brackenshade-cli [OPTIONS] COMMAND [ARGS]\n" +
                       Tr(CliText::HelpCommands) + "\n";
    for (const CommandInfo& info : kCommands)
        text += "  " + Synopsis(info) + "\n" + Wrapped(Tr(info.help), 6, 79);
    text += Tr(CliText::HelpOptions) + "\n";
    text += Option("--config-dir DIR", CliText::HelpOptionConfigDir);
    text += Option("--drive X=DIR[,TYPE]", CliText::HelpOptionDrive);
    text += Option("--language NAME", CliText::HelpOptionLanguage);
    text += Option("--replace ask|yes|all|no|cancel", CliText::HelpOptionReplace);
    text += Option("--quiet", CliText::HelpOptionQuiet);
    text += Option("--strong", CliText::HelpOptionStrong);
    text += Option("--accept-older", CliText::HelpOptionAcceptOlder);
    text += Option("--no-recovery-key", CliText::HelpOptionNoRecoveryKey);
    text += "  --help, --version\n";
    text += Wrapped(Tr(CliText::HelpFolderIs), 0, 79) + Wrapped(Tr(CliText::HelpMore), 0, 79);
    return text;
}

std::string CommandUsageText(const CommandInfo& info) {
    return Tr(CliText::HelpUsage) + " brackenshade-cli [OPTIONS] " + Synopsis(info) + "\n" +
           Wrapped(Tr(info.help), 2, 79) + Wrapped(Tr(CliText::HelpFolderIs), 0, 79) +
           Wrapped(Tr(CliText::HelpMore), 0, 79);
}

int RunHelp(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fputs(UsageText().c_str(), stdout);
        return kExitDone;
    }
    const CommandInfo* info = FindCommand(args[0]);
    if (info == nullptr)
        return UsageError(Tr(CliText::HelpUnknownCommand, {args[0]}));
    std::fputs(CommandUsageText(*info).c_str(), stdout);
    return kExitDone;
}

int UsageError(const std::string& problem) {
    std::fprintf(stderr, "brackenshade-cli: %s%s\n", problem.c_str(),
                 Tr(CliText::UsageHint).c_str());
    return kExitUsage;
}

std::string FolderCommand::ArgumentProblem(std::size_t count) const {
    if (count == 0)
        return Tr(CliText::NeedsFolder);
    if (count > 1)
        return Tr(CliText::OneFolder);
    return {};
}

std::string CreateCommand::ArgumentProblem(std::size_t count) const {
    if (count == 0)
        return Tr(CliText::CreateNeedsNameAndDir);
    if (count == 1)
        return Tr(CliText::CreateNeedsDir);
    return {};
}

std::string HelpCommand::ArgumentProblem(std::size_t count) const {
    return count > 1 ? Tr(CliText::AtMostArguments, {"1"}) : std::string();
}

int HelpCommand::Run(Session& session) {
    return RunHelp(session.options().args);
}

} // namespace bs::cli
