// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Command.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "cli/Commands.h"
#include "cli/Session.h"

namespace bs::cli {

namespace {

// One row per command: its name, its arguments as the usage shows them, its help text, whether it
// only reads the configuration, its own options and its exit statuses. Only "list" is marked as
// only reading. The rows give the usage order and what FindCommand searches. MakeCommand builds
// the objects from a separate chain of names, so a new row also needs a branch there, or
// MakeCommand returns nullptr for it. The status strings must hold space-separated numbers,
// because StatusesOf parses them with std::stoi.
constexpr CommandInfo kCommands[] = {
    {"list", "", CliText::HelpList, true, "", "0 1 2"},
    {"master-password", "", CliText::HelpMasterPassword, false, "", "0 1 2 3"},
    {"create", "NAME DIR...", CliText::HelpCreate, false, "--strong --no-recovery-key", "0 1 2 3"},
    {"passwd", "FOLDER", CliText::HelpPasswd, false, "--no-recovery-key", "0 1 2 3"},
    {"recover", "FOLDER", CliText::HelpRecover, false,
     "--replace --accept-older --accept-unsigned --no-recovery-key", "0 1 2 3 130"},
    {"rename", "FOLDER NEW", CliText::HelpRename, false, "", "0 1 2"},
    {"add-dir", "FOLDER DIR...", CliText::HelpAddDir, false, "", "0 1 2"},
    {"remove-dir", "FOLDER DIR...", CliText::HelpRemoveDir, false, "", "0 1 2"},
    {"convert", "FOLDER", CliText::HelpConvert, false, "--no-recovery-key", "0 1 2 3"},
    {"delete", "FOLDER", CliText::HelpDelete, false, "", "0 1 2"},
    {"encrypt", "FOLDER", CliText::HelpEncrypt, false, "", "0 1 2 130"},
    {"decrypt", "FOLDER", CliText::HelpDecrypt, false, "--replace --accept-older --accept-unsigned",
     "0 1 2 3 130"},
    {"encrypt-all", "", CliText::HelpEncryptAll, false, "", "0 1 2 130"},
    {"settings", "[autoencrypt=on|off] [trashfiles=on|off]", CliText::HelpSettings, false, "",
     "0 1 2"},
    {"texts", "", CliText::HelpTexts, false, "", "0 2"},
    {"help", "[COMMAND]", CliText::HelpHelp, false, "", "0 2"},
};

// Each option as the usage shows it, with its text.
struct OptionInfo {
    // Matched exactly against the words of CommandInfo::options when one command's usage lists its
    // options.
    const char* name;
    const char* synopsis;
    CliText help;
};

// The full usage lists the options in this order. One command's usage lists them in the order of
// that command's own options string instead. A name there with no row here is silently left out.
constexpr OptionInfo kOptions[] = {
    {"--config-dir", "--config-dir DIR", CliText::HelpOptionConfigDir},
    {"--drive", "--drive X=DIR[,TYPE]", CliText::HelpOptionDrive},
    {"--language", "--language NAME", CliText::HelpOptionLanguage},
    {"--replace", "--replace ask|yes|all|no|cancel", CliText::HelpOptionReplace},
    {"--quiet", "--quiet", CliText::HelpOptionQuiet},
    {"--strong", "--strong", CliText::HelpOptionStrong},
    {"--accept-older", "--accept-older", CliText::HelpOptionAcceptOlder},
    {"--accept-unsigned", "--accept-unsigned", CliText::HelpOptionAcceptUnsigned},
    {"--no-recovery-key", "--no-recovery-key", CliText::HelpOptionNoRecoveryKey},
};

// The words of a space-separated list.
std::vector<std::string> Words(const char* list) {
    std::vector<std::string> words;
    std::string word;
    // Reads up to the terminating NUL and splits on single spaces. Runs of spaces give no empty
    // words, and an empty list gives an empty vector. For example, "0 1 2" gives {"0", "1", "2"}.
    for (const char* c = list;; ++c) {
        if (*c == ' ' || *c == '\0') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
            if (*c == '\0')
                return words;
        } else {
            word.push_back(*c);
        }
    }
}

// Any status other than the four named ones, in practice 130, falls to the cancelled text.
CliText StatusText(int status) {
    switch (status) {
    case kExitDone:
        return CliText::StatusDone;
    case kExitFailed:
        return CliText::StatusFailed;
    case kExitUsage:
        return CliText::StatusUsage;
    case kExitWrongPassword:
        return CliText::StatusWrongPassword;
    default:
        return CliText::StatusCancelled;
    }
}

// Text wrapped to lines of at most width columns (a UTF-8 character is one column), each
// line after the indent.
std::string Wrapped(const std::string& text, std::size_t indent, std::size_t width) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte "é" counts
    // as one column.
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
        // A word starts a new line only when the current line already holds something. A word
        // wider than the width therefore still gets a line of its own. For example, with indent 6,
        // width 79, a 70-column line and a 3-column word: 6+70+1+3 = 80 > 79, so the line is
        // flushed first.
        if (!line.empty() && indent + columns(line) + 1 + columns(word) > width) {
            out += std::string(indent, ' ') + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        // Skips exactly one space. A double space yields an empty word, which adds one extra space
        // to the line. After the last word, start passes the end and the loop stops.
        start = end + 1;
    }
    // Empty text gives empty output, with no newline.
    if (!line.empty())
        out += std::string(indent, ' ') + line + "\n";
    return out;
}

std::string Synopsis(const CommandInfo& info) {
    // Adds the space only when there are arguments, so "list" gets no trailing space.
    return std::string(info.name) + (*info.arguments ? " " : "") + info.arguments;
}

std::string Option(const OptionInfo& option) {
    // The synopsis is indented by two columns and its help is wrapped under it at six.
    return "  " + std::string(option.synopsis) + "\n" + Wrapped(Tr(option.help), 6, 79);
}

std::string StatusLines(const std::vector<int>& statuses) {
    std::string text = Tr(CliText::HelpExitStatus) + "\n";
    for (int status : statuses) {
        // "  2    wrong usage; ...", wrapped under its text.
        std::string lines = Wrapped(Tr(StatusText(status)), 7, 79);
        const std::string number = "  " + std::to_string(status);
        // Overwrites the start of the first line's 7-space indent with the number. "  130" is only
        // 5 characters, so the text still begins at column 7 on every line.
        lines.replace(0, number.size(), number);
        text += lines;
    }
    return text;
}

} // namespace

std::span<const CommandInfo> CommandTable() {
    return kCommands;
}

// A case-sensitive exact match; an unknown name gives nullptr.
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

std::vector<int> StatusesOf(const CommandInfo& info) {
    std::vector<int> statuses;
    for (const std::string& word : Words(info.statuses))
        statuses.push_back(std::stoi(word));
    return statuses;
}

// An option outside kCommandOptions, such as --quiet or --language, is taken by every command. A
// command-specific one is taken only when it appears in the command's own list. For example,
// "--replace" for "encrypt" is false because encrypt's list is empty.
bool TakesOption(const CommandInfo& info, const std::string& option) {
    for (const char* own : kCommandOptions)
        if (option == own) {
            const std::vector<std::string> options = Words(info.options);
            return std::find(options.begin(), options.end(), option) != options.end();
        }
    return true;
}

std::string OptionProblem(const CommandInfo& info, const std::vector<std::string>& given,
                          bool strong) {
    for (const std::string& option : given) {
        // A recovery key belongs to the strong format: create makes one only with --strong.
        const bool needsStrong =
            option == "--no-recovery-key" && std::string(info.name) == "create" && !strong;
        if (TakesOption(info, option) && !needsStrong)
            continue;
        std::string commands;
        // Names every command that does take the option. For --replace this gives "recover,
        // decrypt". For --no-recovery-key it gives "create --strong, passwd, recover, convert".
        for (const CommandInfo& other : kCommands) {
            if (!TakesOption(other, option))
                continue;
            std::string name = other.name;
            if (option == "--no-recovery-key" && name == "create")
                name += " --strong";
            commands += (commands.empty() ? "" : ", ") + name;
        }
        // Only the first offending option is reported. In the create-without-strong case, the text
        // for that case replaces the command name as the second value.
        return Tr(CliText::OptionNotForCommand,
                  {option, needsStrong ? Tr(CliText::CreateWithoutStrong) : std::string(info.name),
                   commands});
    }
    return {};
}

// Every command, then every option, then --help and --version, then all exit statuses, then what
// FOLDER means and where more is said.
std::string UsageText() {
    std::string text = Tr(CliText::HelpUsage) + " brackenshade-cli [OPTIONS] COMMAND [ARGS]\n" +
                       Tr(CliText::HelpCommands) + "\n";
    for (const CommandInfo& info : kCommands)
        text += "  " + Synopsis(info) + "\n" + Wrapped(Tr(info.help), 6, 79);
    text += Tr(CliText::HelpOptions) + "\n";
    for (const OptionInfo& option : kOptions)
        text += Option(option);
    text += "  --help, --version\n";
    text += StatusLines({std::begin(kExitStatuses), std::end(kExitStatuses)});
    text += Wrapped(Tr(CliText::HelpFolderIs), 0, 79) + Wrapped(Tr(CliText::HelpMore), 0, 79);
    return text;
}

// Unlike the full usage, this lists only the command's own options, a note on the common ones, and
// only the statuses that command can end with.
std::string CommandUsageText(const CommandInfo& info) {
    std::string text = Tr(CliText::HelpUsage) + " brackenshade-cli [OPTIONS] " + Synopsis(info) +
                       "\n" + Wrapped(Tr(info.help), 2, 79);
    text += Tr(CliText::HelpOptions) + "\n";
    for (const std::string& name : Words(info.options))
        for (const OptionInfo& option : kOptions)
            if (name == option.name)
                text += Option(option);
    text += Wrapped(Tr(CliText::HelpCommonOptions), 2, 79);
    text += StatusLines(StatusesOf(info));
    return text + Wrapped(Tr(CliText::HelpFolderIs), 0, 79) + Wrapped(Tr(CliText::HelpMore), 0, 79);
}

// With no arguments, prints the whole usage. Otherwise only args[0] is looked at.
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

// One line on standard error, prefixed with the program name, with the hint text appended directly
// after the problem.
int UsageError(const std::string& problem) {
    std::fprintf(stderr, "brackenshade-cli: %s%s\n", problem.c_str(),
                 Tr(CliText::UsageHint).c_str());
    return kExitUsage;
}

// Exactly one FOLDER fits.
std::string FolderCommand::ArgumentProblem(std::size_t count) const {
    if (count == 0)
        return Tr(CliText::NeedsFolder);
    if (count > 1)
        return Tr(CliText::OneFolder);
    return {};
}

// A NAME and at least one DIR, so any count of two or more fits.
std::string CreateCommand::ArgumentProblem(std::size_t count) const {
    if (count == 0)
        return Tr(CliText::CreateNeedsNameAndDir);
    if (count == 1)
        return Tr(CliText::CreateNeedsDir);
    return {};
}

// Zero or one command name fits.
std::string HelpCommand::ArgumentProblem(std::size_t count) const {
    return count > 1 ? Tr(CliText::AtMostArguments, {"1"}) : std::string();
}

// Takes the command name from the arguments already parsed into the session's options.
int HelpCommand::Run(Session& session) {
    return RunHelp(session.options().args);
}

} // namespace bs::cli
