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
    std::string configDir;               // empty: the user's configuration directory
    std::vector<std::string> driveMappings; // --drive X=DIR[,TYPE]
    std::optional<std::string> language; // --language NAME
    std::optional<ReplacePolicy> replace;
    bool quiet = false;
    std::string command;
    std::vector<std::string> args;
};

// Parses the command line; false with a reason when it is malformed.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
std::string UsageText();

class Session {
public:
    explicit Session(Options options);
    bool Init(std::string& error);

    const Options& options() const { return options_; }
    Platform& platform() { return *platform_; }
    TerminalUi& ui() { return *ui_; }
    const EngineContext& context() const { return context_; }
    std::optional<Language> language() const { return language_; }

    // Reads one line of standard input (a password: without echo on a terminal).
    bool ReadSecretLine(const char* prompt, std::string& line);

    // The folder named by its name or its FileId; reports and returns nullptr when none.
    TFolder* FindFolder(TFolderSet& set, const std::string& nameOrId);

    // A message as a box would show it, on standard error.
    void Report(const std::string& text, const std::string& caption);

private:
    Options options_;
    std::unique_ptr<LinuxPlatform> platform_;
    std::unique_ptr<TerminalUi> ui_;
    EngineContext context_;
    std::optional<Language> language_;
};

} // namespace bs::cli
