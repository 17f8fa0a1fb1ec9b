#include "cli/Session.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "cli/RuleReport.h"
#include "common/Cp1252.h"
#include "common/SecureZero.h"
#include "config/PasswordRules.h"
#include "config/Settings.h"
#include "engine/Foldset.h"
#include "lang/Catalogue.h"

namespace bs::cli {

std::string UsageText() {
    return "usage: brackenshade-cli [OPTIONS] COMMAND [ARGS]\n"
           "commands:\n"
           "  list                 the protected folders: FileId, state, name, directories,\n"
           "                       format (and the missing drives of an incomplete folder)\n"
           "  master-password      set the master password (old if one is stored, new, "
           "confirmation on stdin)\n"
           "  create NAME DIR...   create a protected folder (master password, password, "
           "confirmation on stdin)\n"
           "                       with --strong: in the strong format\n"
           "  convert FOLDER       give a decrypted folder the strong format (its password,\n"
           "                       then the new password and confirmation on stdin)\n"
           "  delete FOLDER        remove a folder that is not encrypted\n"
           "  encrypt FOLDER       encrypt one folder\n"
           "  decrypt FOLDER       decrypt one folder (password on stdin)\n"
           "  encrypt-all          encrypt every folder that is not encrypted\n"
           "  texts                every text of the chosen language, one a line\n"
           "options:\n"
           "  --config-dir DIR     settings and drive map (default: $BRACKENSHADE_CONFIG_DIR,\n"
           "                       else ~/.config/brackenshade)\n"
           "  --drive X=DIR[,TYPE] drive X: stands for DIR (repeatable; replaces drives.ini)\n"
           "  --language NAME      english, dutch, german or spanish (default: from the locale)\n"
           "  --replace ask|yes|all|no|cancel   the answer to the replace prompt\n"
           "                       (default: ask on a terminal, cancel otherwise)\n"
           "  --quiet              no progress display\n"
           "  --strong             create: the folder in the strong format\n"
           "  --help, --version\n"
           "FOLDER is a folder's name or its FileId; TYPE is fixed, removable, remote, cdrom or "
           "ramdisk.\n"
           "See brackenshade-cli(1).\n";
}

std::string VersionText() {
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
    return std::nullopt;
}

} // namespace

Parsed ParseOptions(int argc, char** argv, Options& options, std::string& error) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
            if (options.command.empty())
                options.command = arg;
            else
                options.args.push_back(arg);
            continue;
        }
        const std::string name = arg.substr(0, arg.find('='));
        const bool joined = name.size() < arg.size();
        std::string v;
        auto value = [&] {
            if (joined) {
                v = arg.substr(name.size() + 1);
                return true;
            }
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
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
                error = "unknown language '" + v + "' (english, dutch, german or spanish)";
                return Parsed::Usage;
            }
            options.language = v;
        } else if (name == "--replace") {
            if (!value())
                return Parsed::Usage;
            options.replace = ParseReplace(v);
            if (!options.replace) {
                error = "--replace takes ask, yes, all, no or cancel, not '" + v + "'";
                return Parsed::Usage;
            }
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--strong") {
            options.strong = true;
        } else if (arg == "--help" || arg == "-h") {
            return Parsed::Help;
        } else if (arg == "--version") {
            return Parsed::Version;
        } else {
            error = "unknown option '" + arg + "'";
            return Parsed::Usage;
        }
    }
    if (options.command.empty()) {
        error = "no command given";
        return Parsed::Usage;
    }
    return Parsed::Run;
}

Session::Session(Options options) : options_(std::move(options)) {}

bool Session::Init(std::string& error) {
    configDir_ =
        options_.configDir.empty() ? ConfigDirectory() : AbsoluteDirectory(options_.configDir);
    DriveMap map;
    if (!options_.driveMappings.empty()) {
        for (const std::string& option : options_.driveMappings) {
            std::string why;
            if (!map.AddMapping(option, &why)) {
                error = "--drive " + option + ": " + why;
                return false;
            }
        }
    } else if (!DriveMap::Load(configDir_ + "/drives.ini", map)) {
        map = DriveMap::Default();
    }
    platform_ = std::make_unique<LinuxPlatform>(map);

    language_ = SelectLanguage(options_.language ? *options_.language : LanguageNameFromLocale());

    const bool terminal = isatty(STDERR_FILENO) && isatty(STDIN_FILENO);
    const ReplacePolicy policy = options_.replace
                                     ? *options_.replace
                                     : (terminal ? ReplacePolicy::Ask : ReplacePolicy::Cancel);
    ui_ = std::make_unique<TerminalUi>(policy, options_.replace.has_value(),
                                       !options_.quiet && isatty(STDERR_FILENO));

    context_.platform = platform_.get();
    context_.ui = ui_.get();
    context_.settingsFile = SettingsFilePath(configDir_);
    return true;
}

bool Session::ReadSecretLine(const char* prompt, std::string& line) {
    std::string raw;
    if (!ReadTypedSecret(prompt, raw))
        return false;
    // Typed text is UTF-8; the given format's passwords are code page 1252, and a character it
    // lacks is refused as the dialogs' fields refuse it.
    const RuleResult result = ConvertTypedPassword(raw, line);
    SecureClear(raw);
    if (result != RuleResult::Ok) {
        ReportRule(*this, result);
        return false;
    }
    return true;
}

bool Session::ReadTypedSecret(const char* prompt, std::string& raw) {
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fprintf(stderr, "%s: ", prompt);
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const bool ok = static_cast<bool>(std::getline(std::cin, raw));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputc('\n', stderr);
    }
    if (!ok) {
        Say(std::string("standard input ended where a password was expected (") + prompt +
            "); passwords are read from standard input, one a line");
        return false;
    }
    if (!raw.empty() && raw.back() == '\r')
        raw.pop_back();
    return true;
}

TFolder* Session::FindFolder(TFolderSet& set, const std::string& nameOrId) {
    const std::string wanted = Utf8ToCp1252(nameOrId);
    for (auto& item : set.Folders)
        if (item.Folder->Name == wanted)
            return item.Folder.get();
    if (TFolder* folder = set.FindByFileId(wanted))
        return folder;
    Say("no protected folder is named " + nameOrId + " (brackenshade-cli list shows them)");
    return nullptr;
}

void Session::Report(const std::string& text, const std::string& caption) {
    ui_->Message(text, caption, MessageIcon::Error, MessageOwner::MainWindow);
}

} // namespace bs::cli
