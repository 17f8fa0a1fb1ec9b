#include "cli/Command.h"

#include <cstdio>

#include "cli/Commands.h"

namespace bs::cli {

std::unique_ptr<Command> MakeCommand(const std::string& name) {
    if (name == "list")
        return std::make_unique<ListCommand>();
    if (name == "master-password")
        return std::make_unique<MasterPasswordCommand>();
    if (name == "create")
        return std::make_unique<CreateCommand>();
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
    if (name == "texts")
        return std::make_unique<TextsCommand>();
    return nullptr;
}

int UsageError(const std::string& problem) {
    std::fprintf(stderr, "brackenshade-cli: %s (see brackenshade-cli --help)\n", problem.c_str());
    return kExitUsage;
}

std::string FolderCommand::ArgumentProblem(std::size_t count) const {
    if (count == 0)
        return "needs a FOLDER (its name or FileId)";
    if (count > 1)
        return "takes one FOLDER; put a name with spaces in quotes";
    return {};
}

std::string CreateCommand::ArgumentProblem(std::size_t count) const {
    if (count == 0)
        return "needs a folder name and at least one directory";
    if (count == 1)
        return "needs at least one directory";
    return {};
}

} // namespace bs::cli
