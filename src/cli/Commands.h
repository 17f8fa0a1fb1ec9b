#pragma once
// The commands of the command-line tool.
#include "cli/Command.h"

namespace bs::cli {

class ListCommand : public Command {
public:
    int Run(Session& session) override;
};

class MasterPasswordCommand : public Command {
public:
    int Run(Session& session) override;
};

class CreateCommand : public Command {
public:
    int MinArgs() const override { return 2; }
    int MaxArgs() const override { return -1; }
    int Run(Session& session) override;
};

class DeleteCommand : public Command {
public:
    int MinArgs() const override { return 1; }
    int MaxArgs() const override { return 1; }
    int Run(Session& session) override;
};

class EncryptCommand : public Command {
public:
    int MinArgs() const override { return 1; }
    int MaxArgs() const override { return 1; }
    int Run(Session& session) override;
};

class EncryptAllCommand : public Command {
public:
    int Run(Session& session) override;
};

class DecryptCommand : public Command {
public:
    int MinArgs() const override { return 1; }
    int MaxArgs() const override { return 1; }
    int Run(Session& session) override;
};

class TextsCommand : public Command {
public:
    int Run(Session& session) override;
};

} // namespace bs::cli
