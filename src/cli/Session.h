// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every command works with: the options, the platform, the engine's context and the
// terminal's user interface.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/TerminalUi.h"
#include "engine/Context.h"
#include "lang/Language.h"
#include "platform/LinuxPlatform.h"

namespace bs {
class TFolder;
class TFolderSet;
} // namespace bs

namespace bs::cli {

struct Options {
    std::string configDir;                  // empty: $BRACKENSHADE_CONFIG_DIR or the user's
    std::vector<std::string> driveMappings; // --drive X=DIR[,TYPE]
    std::optional<std::string> language;    // --language NAME
    std::optional<ReplacePolicy> replace;
    bool quiet = false;
    bool strong = false;         // create: the strong format
    bool acceptOlder = false;    // decrypt: archives older than the last encryption known here
    bool acceptUnsigned = false; // decrypt: archives written without the folder's writer key
    // create --strong, convert, passwd, recover: the new key pair gets no recovery key.
    bool noRecoveryKey = false;
    // The options of kCommandOptions given, as named: each must be one the command takes.
    std::vector<std::string> commandOptions;
    std::string command;
    std::vector<std::string> args;
};

// Help: --help was given, for options.command when there is one.
enum class Parsed { Run, Help, Version, Usage };
// Parses the command line; Usage with the reason when it is malformed.
Parsed ParseOptions(int argc, char** argv, Options& options, std::string& error);
// "brackenshade-cli 1.31"
std::string VersionText();

class Session {
public:
    explicit Session(Options options);
    bool Init(std::string& error);

    const Options& options() const { return options_; }
    Platform& platform() { return *platform_; }
    TerminalUi& ui() { return *ui_; }
    const EngineContext& context() const { return context_; }
    const std::string& configDir() const { return configDir_; }
    const DriveMap& driveMap() const { return platform_->Map(); }
    std::optional<Language> language() const { return language_; }

    // Reads one line of standard input (a password: without echo on a terminal); when the
    // input has ended, says so and returns false. A character code page 1252 lacks is refused
    // with its message (false too).
    // The prompt is UTF-8 and names what is asked for ("Password for Letters").
    bool ReadSecretLine(const std::string& prompt, std::string& line);
    // The same line as typed (UTF-8, unconverted): a strong folder's password.
    bool ReadTypedSecret(const std::string& prompt, std::string& raw);

    // A configuration directory named with --config-dir or BRACKENSHADE_CONFIG_DIR that does
    // not exist (the default one may well not exist yet).
    bool NamedConfigDirMissing() const;
    // Says so in one line; returns kExitUsage.
    int RefuseMissingConfigDir();

    // The folder named by its name or its FileId; reports and returns nullptr when none.
    TFolder* FindFolder(TFolderSet& set, const std::string& nameOrId);
    // The folder a run is to change, found as FindFolder finds it; nullptr (reported, "Folder in
    // use") as well while another run holds it: its disks do not say yet what it will be.
    TFolder* FindFolderToRun(TFolderSet& set, const std::string& nameOrId);

    // A message as a box would show it, on standard error.
    void Report(const std::string& text, const std::string& caption);
    // "Unable to write to" the file (a host path, UTF-8), in the chosen language.
    void ReportUnableToWrite(const std::string& file);
    // The tool's own line on standard error.
    void Say(const std::string& text) { ui_->Say(text); }

private:
    Options options_;
    std::string configDir_;
    std::unique_ptr<LinuxPlatform> platform_;
    std::unique_ptr<TerminalUi> ui_;
    EngineContext context_;
    std::optional<Language> language_;
};

} // namespace bs::cli
