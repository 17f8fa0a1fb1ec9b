#include "cli/Session.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "common/Cp1252.h"
#include "common/SecureZero.h"
#include "config/Settings.h"
#include "engine/Foldset.h"
#include "lang/Catalogue.h"

namespace bs::cli {

std::string UsageText() {
    return "usage: brackenshade-cli [--config-dir DIR] [--drive X=DIR[,TYPE]]... "
           "[--language NAME] COMMAND [ARGS]\n"
           "commands:\n"
           "  list                 the protected folders: FileId, state, name, directories\n"
           "  master-password      set the master password (old if one is stored, new, "
           "confirmation on stdin)\n"
           "  create NAME DIR...   create a protected folder (master password, password, "
           "confirmation on stdin)\n"
           "  delete FOLDER        remove a folder that is not encrypted\n"
           "  encrypt FOLDER       encrypt one folder\n"
           "  decrypt FOLDER       decrypt one folder (password on stdin)\n"
           "  encrypt-all          encrypt every folder that is not encrypted\n"
           "  texts                every text of the chosen language, one a line\n"
           "options for encrypt, decrypt and encrypt-all:\n"
           "  --replace ask|yes|all|no|cancel   the answer to the replace prompt\n"
           "                       (default: ask on a terminal, cancel otherwise)\n"
           "  --quiet              no progress display\n"
           "FOLDER is a folder's name or its FileId; TYPE is fixed, removable, remote, cdrom or "
           "ramdisk.\n";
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

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string& out) {
            const std::size_t eq = arg.find('=');
            if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
                out = arg.substr(eq + 1);
                return true;
            }
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        const std::string name = arg.substr(0, arg.find('='));
        std::string v;
        if (name == "--config-dir") {
            if (!value(v))
                return false;
            options.configDir = v;
        } else if (name == "--drive") {
            if (!value(v))
                return false;
            options.driveMappings.push_back(v);
        } else if (name == "--language") {
            if (!value(v))
                return false;
            options.language = v;
        } else if (name == "--replace") {
            if (!value(v))
                return false;
            options.replace = ParseReplace(v);
            if (!options.replace) {
                error = "--replace takes ask, yes, all, no or cancel";
                return false;
            }
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--help" || arg == "-h") {
            error = "";
            return false;
        } else if (arg.rfind("--", 0) == 0 && options.command.empty()) {
            error = "unknown option " + arg;
            return false;
        } else if (options.command.empty()) {
            options.command = arg;
        } else {
            options.args.push_back(arg);
        }
    }
    if (options.command.empty()) {
        error = "no command given";
        return false;
    }
    return true;
}

Session::Session(Options options) : options_(std::move(options)) {}

bool Session::Init(std::string& error) {
    const std::string configDir =
        options_.configDir.empty() ? ConfigDirectory() : options_.configDir;
    DriveMap map;
    if (!options_.driveMappings.empty()) {
        for (const std::string& option : options_.driveMappings) {
            std::string why;
            if (!map.AddMapping(option, &why)) {
                error = "--drive " + option + ": " + why;
                return false;
            }
        }
    } else if (!DriveMap::Load(configDir + "/drives.ini", map)) {
        map = DriveMap::Default();
    }
    platform_ = std::make_unique<LinuxPlatform>(map);

    language_ = SelectLanguage(options_.language ? *options_.language : LanguageNameFromLocale());

    const bool terminal = isatty(STDERR_FILENO) && isatty(STDIN_FILENO);
    const ReplacePolicy policy = options_.replace
                                     ? *options_.replace
                                     : (terminal ? ReplacePolicy::Ask : ReplacePolicy::Cancel);
    ui_ = std::make_unique<TerminalUi>(policy, !options_.quiet && isatty(STDERR_FILENO));

    context_.platform = platform_.get();
    context_.ui = ui_.get();
    context_.settingsFile = SettingsFilePath(configDir);
    return true;
}

bool Session::ReadSecretLine(const char* prompt, std::string& line) {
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
    std::string raw;
    const bool ok = static_cast<bool>(std::getline(std::cin, raw));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputc('\n', stderr);
    }
    if (!raw.empty() && raw.back() == '\r')
        raw.pop_back();
    // Typed text is UTF-8; the program's passwords are code page 1252.
    line = Utf8ToCp1252(raw);
    SecureClear(raw);
    return ok;
}

TFolder* Session::FindFolder(TFolderSet& set, const std::string& nameOrId) {
    const std::string wanted = Utf8ToCp1252(nameOrId);
    for (auto& item : set.Folders)
        if (item.Folder->Name == wanted)
            return item.Folder.get();
    if (TFolder* folder = set.FindByFileId(wanted))
        return folder;
    std::fprintf(stderr, "brackenshade-cli: no protected folder is named %s\n", nameOrId.c_str());
    return nullptr;
}

void Session::Report(const std::string& text, const std::string& caption) {
    ui_->Message(text, caption, MessageIcon::Error, MessageOwner::MainWindow);
}

} // namespace bs::cli
