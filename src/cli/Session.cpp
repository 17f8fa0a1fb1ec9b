// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Session.h"

#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "cli/CliTexts.h"
#include "cli/Command.h"
#include "cli/RuleReport.h"
#include "common/Cp1252.h"
#include "common/SecureZero.h"
#include "config/PasswordRules.h"
#include "config/Settings.h"
#include "engine/EngineSupport.h"
#include "engine/Foldset.h"
#include "lang/Catalogue.h"
#include "lang/GlobalTexts.h"

namespace bs::cli {

std::string VersionText() {
    // Adjacent literals are joined at compile time, so BRACKENSHADE_VERSION must be a string
    // literal.
    return "brackenshade-cli " BRACKENSHADE_VERSION "\n";
}

namespace {

std::optional<ReplacePolicy> ParseReplace(const std::string& value) {
    if (value == "ask")
        return ReplacePolicy::Ask;
    if (value == "yes")
        return ReplacePolicy::Yes;
    if (value == "all")
        return ReplacePolicy::All;
    if (value == "no")
        return ReplacePolicy::No;
    if (value == "cancel")
        return ReplacePolicy::Cancel;
    // Only these exact lowercase words are accepted; anything else gives nullopt, which
    // ParseOptions reports with the value.
    return std::nullopt;
}

} // namespace

Parsed ParseOptions(int argc, char** argv, Options& options, std::string& error) {
    // argv[0], the program's own name, is skipped.
    std::vector<std::string> args(argv + 1, argv + argc);
    bool optionsEnd = false;
    bool help = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Anything after "--", a lone "-", or anything not starting with '-' is positional: the
        // first becomes the command and the rest its arguments, so options may come before or
        // after the command.
        if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
            if (options.command.empty())
                options.command = arg;
            else
                options.args.push_back(arg);
            continue;
        }
        // The name is the text before the first '=': "--drive=D=/mnt" gives the name "--drive" and
        // the value "D=/mnt".
        const std::string name = arg.substr(0, arg.find('='));
        const bool joined = name.size() < arg.size();
        std::string v;
        // This takes the value after '=' or else the next argument, advancing i past it; with
        // neither, it sets the error and the caller returns Usage.
        auto value = [&] {
            if (joined) {
                v = arg.substr(name.size() + 1);
                return true;
            }
            if (i + 1 >= args.size()) {
                error = Tr(CliText::NeedsValue, {name});
                return false;
            }
            v = args[++i];
            return true;
        };
        // Flags are compared with the whole argument, not with name, so "--quiet=1" falls through
        // to the unknown-option case.
        if (arg == "--") {
            optionsEnd = true;
        } else if (name == "--config-dir") {
            if (!value())
                return Parsed::Usage;
            options.configDir = v;
        } else if (name == "--drive") {
            if (!value())
                return Parsed::Usage;
            options.driveMappings.push_back(v);
        } else if (name == "--language") {
            if (!value())
                return Parsed::Usage;
            if (!LanguageFromName(v)) {
                error = Tr(CliText::UnknownLanguage, {v});
                return Parsed::Usage;
            }
            options.language = v;
        } else if (name == "--replace") {
            if (!value())
                return Parsed::Usage;
            options.replace = ParseReplace(v);
            // The name is recorded before the value is checked, but a bad value returns Usage
            // anyway.
            options.commandOptions.push_back(name);
            if (!options.replace) {
                error = Tr(CliText::ReplaceValue, {v});
                return Parsed::Usage;
            }
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--strong") {
            options.strong = true;
            options.commandOptions.push_back(arg);
        } else if (arg == "--accept-older") {
            options.acceptOlder = true;
            options.commandOptions.push_back(arg);
        } else if (arg == "--accept-unsigned") {
            options.acceptUnsigned = true;
            options.commandOptions.push_back(arg);
        } else if (arg == "--no-recovery-key") {
            options.noRecoveryKey = true;
            options.commandOptions.push_back(arg);
        } else if (arg == "--help" || arg == "-h") {
            // --version returns at once, while --help waits until the whole line is parsed, so a
            // malformed argument anywhere still gives Usage.
            help = true; // for the command given before or after it, if any
        } else if (arg == "--version") {
            return Parsed::Version;
        } else {
            error = Tr(CliText::UnknownOption, {arg});
            return Parsed::Usage;
        }
    }
    if (help)
        return Parsed::Help;
    // Without --help, a missing command is a usage error.
    if (options.command.empty()) {
        error = Tr(CliText::NoCommand);
        return Parsed::Usage;
    }
    return Parsed::Run;
}

Session::Session(Options options) : options_(std::move(options)) {}

bool Session::Init(std::string& error) {
    // A directory given on the command line is made absolute; otherwise ConfigDirectory supplies
    // it.
    configDir_ =
        options_.configDir.empty() ? ConfigDirectory() : AbsoluteDirectory(options_.configDir);
    DriveMap map;
    // Given --drive options replace drives.ini entirely, and the first malformed one makes Init
    // fail.
    if (!options_.driveMappings.empty()) {
        for (const std::string& option : options_.driveMappings) {
            std::string why;
            if (!map.AddMapping(option, &why)) {
                error = Tr(CliText::DriveMalformed, {option});
                return false;
            }
        }
    } else if (!DriveMap::Load(configDir_ + "/drives.ini", map)) {
        map = DriveMap::Default();
    }
    platform_ = std::make_unique<LinuxPlatform>(map);
    platform_->SetConfigDirectory(configDir_);

    language_ = SelectLanguage(options_.language ? *options_.language : LanguageNameFromLocale());
    SetCliLanguage(language_);

    // Asking needs both standard input and standard error to be terminals; without them and
    // without --replace, every conflict is cancelled.
    const bool terminal = isatty(STDERR_FILENO) && isatty(STDIN_FILENO);
    const ReplacePolicy policy = options_.replace
                                     ? *options_.replace
                                     : (terminal ? ReplacePolicy::Ask : ReplacePolicy::Cancel);
    // The second argument tells the replace prompt whether the policy came from the command line,
    // which chooses its cancel message; progress is drawn only when not quiet and standard error
    // is a terminal.
    ui_ = std::make_unique<TerminalUi>(policy, options_.replace.has_value(),
                                       !options_.quiet && isatty(STDERR_FILENO));
    ui_->SetAcceptOlder(options_.acceptOlder);
    ui_->SetAcceptUnsigned(options_.acceptUnsigned);

    // The context points into objects owned by this session, so it is valid only while the session
    // lives.
    context_.platform = platform_.get();
    context_.ui = ui_.get();
    context_.settingsFile = SettingsFilePath(configDir_);

    // A drive given for a directory that is not there counts as missing, as an absent drive of
    // the drive map does; said once, since every folder on it then looks incomplete.
    for (const std::string& option : options_.driveMappings) {
        // The index is the uppercased drive letter minus 'A', so "d=/mnt" gives 3; this relies on
        // AddMapping having accepted every option above.
        const auto& mapping = map.drives[static_cast<std::size_t>(
            std::toupper(static_cast<unsigned char>(option[0])) - 'A')];
        std::error_code ec;
        // Passing an error_code makes an unreadable path count as not a directory instead of
        // throwing.
        if (mapping && !std::filesystem::is_directory(mapping->directory, ec))
            Say(Tr(CliText::DriveDirMissing,
                   {std::string(
                        1, static_cast<char>(std::toupper(static_cast<unsigned char>(option[0])))) +
                        ":",
                    mapping->directory}));
    }
    return true;
}

bool Session::NamedConfigDirMissing() const {
    const char* fromEnvironment = std::getenv("BRACKENSHADE_CONFIG_DIR");
    // The directory counts as named when the option was given or the environment variable is
    // non-empty.
    const bool named =
        !options_.configDir.empty() || (fromEnvironment != nullptr && *fromEnvironment != '\0');
    std::error_code ec;
    // An unnamed default directory is never reported as missing.
    return named && !std::filesystem::is_directory(configDir_, ec);
}

int Session::RefuseMissingConfigDir() {
    Say(Tr(CliText::ConfigDirMissing, {configDir_}));
    return kExitUsage;
}

bool Session::ReadSecretLine(const std::string& prompt, std::string& line) {
    std::string raw;
    if (!ReadTypedSecret(prompt, raw))
        return false;
    // Typed text is UTF-8; the given format's passwords are code page 1252, and a character it
    // lacks is refused as the dialogs' fields refuse it.
    const RuleResult result = ConvertTypedPassword(raw, line);
    // The unconverted copy is wiped whether or not the conversion succeeded.
    SecureClear(raw);
    if (result != RuleResult::Ok) {
        ReportRule(*this, result);
        return false;
    }
    return true;
}

bool Session::ReadTypedSecret(const std::string& prompt, std::string& raw) {
    // Only on a terminal is the prompt printed and echo turned off; piped input is read with no
    // prompt.
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fprintf(stderr, "%s: ", prompt.c_str());
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH discards input typed before the prompt, so it cannot become part of the
        // password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const bool ok = static_cast<bool>(std::getline(std::cin, raw));
    if (terminal) {
        // Echo is restored before checking the result, and a newline stands in for the Enter that
        // was not echoed.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputc('\n', stderr);
    }
    if (!ok) {
        Say(Tr(CliText::InputEnded, {prompt}));
        return false;
    }
    // A trailing carriage return from CRLF input is dropped.
    if (!raw.empty() && raw.back() == '\r')
        raw.pop_back();
    return true;
}

TFolder* Session::FindFolder(TFolderSet& set, const std::string& nameOrId) {
    // Names are compared in code page 1252; a match by name wins over a match by FileId.
    const std::string wanted = Utf8ToCp1252(nameOrId);
    for (auto& item : set.Folders)
        if (item.Folder->Name == wanted)
            return item.Folder.get();
    if (TFolder* folder = set.FindByFileId(wanted))
        return folder;
    // Found but not usable: why, rather than that there is none.
    if (const UnusableFolder* unusable = set.FindUnusable(wanted)) {
        ReportUnusable(context_, *unusable);
        return nullptr;
    }
    Say(Tr(CliText::NoSuchFolder, {nameOrId}));
    return nullptr;
}

TFolder* Session::FindFolderToRun(TFolderSet& set, const std::string& nameOrId) {
    TFolder* folder = FindFolder(set, nameOrId);
    // The busy check applies only to a folder that was found; FindFolder has already reported a
    // missing one.
    if (folder && folder->HeldByAnotherRun()) {
        const GlobalTexts& texts = Texts();
        Report(WithSubject(texts.Msg_FolderBusy.Text(), folder->Name),
               texts.Title_FolderBusy.Text());
        return nullptr;
    }
    return folder;
}

void Session::ReportUnableToWrite(const std::string& file) {
    const std::string path = Utf8ToCp1252(file);
    const std::string text = Texts().Msg_UnableToWrite.Text();
    // An empty translated message falls back to UnableToWriteMessage; the caption is always the
    // program's name.
    Report(text.empty() ? UnableToWriteMessage(path) : FillPlaceholder(text, path), "Brackenshade");
}

void Session::Report(const std::string& text, const std::string& caption) {
    // Every report uses the error icon, so TerminalUi marks the run as having complained.
    ui_->Message(text, caption, MessageIcon::Error, MessageOwner::MainWindow);
}

} // namespace bs::cli
