#include "cli/Command.h"

#include "cli/Commands.h"

namespace bs::cli {

std::unique_ptr<Command> MakeCommand(const std::string& name) {
    if (name == "list")
        return std::make_unique<ListCommand>();
    if (name == "master-password")
        return std::make_unique<MasterPasswordCommand>();
    if (name == "create")
        return std::make_unique<CreateCommand>();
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

} // namespace bs::cli
