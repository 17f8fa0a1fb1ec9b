// SPDX-License-Identifier: GPL-3.0-or-later
#include <cctype>
#include <cstdio>
#include <optional>

#include "cli/CliTexts.h"
#include "cli/Commands.h"
#include "cli/Session.h"
#include "common/Cp1252.h"
#include "config/Settings.h"
#include "platform/LinuxPlatform.h"

namespace bs::cli {

namespace {

struct Change {
    const char* key; // in the settings file
    bool value;
};

// "autoencrypt=on" and the like; nullopt when it is not one of the four forms.
std::optional<Change> ParseChange(const std::string& argument) {
    const auto equals = argument.find('=');
    if (equals == std::string::npos)
        return std::nullopt;
    std::string name = argument.substr(0, equals);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string value = argument.substr(equals + 1);
    if (value != "on" && value != "off")
        return std::nullopt;
    if (name == "autoencrypt")
        return Change{kAutoEncryptKey, value == "on"};
    if (name == "trashfiles")
        return Change{kTrashFilesKey, value == "on"};
    return std::nullopt;
}

} // namespace

std::string SettingsCommand::ArgumentProblem(std::size_t count) const {
    return count > 2 ? Tr(CliText::AtMostArguments, {"2"}) : std::string();
}

int SettingsCommand::Run(Session& session) {
    Platform& platform = session.platform();
    const std::string& file = session.context().settingsFile;
    const auto& args = session.options().args;
    if (args.empty()) {
        if (session.NamedConfigDirMissing())
            return session.RefuseMissingConfigDir();
        // As the program acts on them: a TrashFiles never written counts as on for the
        // encryption.
        std::printf("autoencrypt=%s\ntrashfiles=%s\n",
                    ReadAutoEncrypt(platform, file) ? "on" : "off",
                    ReadTrashFilesForEngine(platform, file) ? "on" : "off");
        return kExitDone;
    }
    std::vector<Change> changes;
    for (const std::string& argument : args) {
        const auto change = ParseChange(argument);
        if (!change)
            return UsageError(Tr(CliText::SettingsArgument, {argument}));
        for (const Change& earlier : changes)
            if (std::string(earlier.key) == change->key)
                return UsageError(
                    Tr(CliText::SettingsTwice, {argument.substr(0, argument.find('='))}));
        changes.push_back(*change);
    }
    // Only the keys given are written: the other keeps what it has, a missing TrashFiles too.
    if (!EnsureConfigDirectory(session.configDir())) {
        session.ReportUnableToWrite(file);
        return kExitFailed;
    }
    for (const Change& change : changes) {
        if (!platform.WriteProfileString(file, kSettingsSection, change.key,
                                         change.value ? "1" : "0")) {
            session.ReportUnableToWrite(file);
            return kExitFailed;
        }
    }
    return kExitDone;
}

} // namespace bs::cli
