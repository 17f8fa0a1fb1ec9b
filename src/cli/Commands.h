// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The commands of the command-line tool.
#include "cli/Command.h"

namespace bs::cli {

// The commands that take one FOLDER.
class FolderCommand : public Command {
public:
    std::string ArgumentProblem(std::size_t count) const override;
};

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
    std::string ArgumentProblem(std::size_t count) const override;
    int Run(Session& session) override;
};

// Changes a decrypted folder's password as the folder password dialog does.
class PasswdCommand : public FolderCommand {
public:
    int Run(Session& session) override;
};

// A strong folder whose password is lost: decrypted with its recovery key, then given a new
// password (a new key pair and recovery key).
class RecoverCommand : public FolderCommand {
public:
    int Run(Session& session) override;
};

// Gives a decrypted folder a new name, as the configuration dialog's name field does.
class RenameCommand : public Command {
public:
    std::string ArgumentProblem(std::size_t count) const override;
    int Run(Session& session) override;
};

// Adds directories to, or removes them from, a decrypted folder, as the configuration dialog's
// Add and Remove buttons do.
class AddDirCommand : public Command {
public:
    std::string ArgumentProblem(std::size_t count) const override;
    int Run(Session& session) override;
};

class RemoveDirCommand : public AddDirCommand {
public:
    int Run(Session& session) override;
};

// Gives a decrypted folder in the given format the strong one.
class ConvertCommand : public FolderCommand {
public:
    int Run(Session& session) override;
};

class DeleteCommand : public FolderCommand {
public:
    int Run(Session& session) override;
};

class EncryptCommand : public FolderCommand {
public:
    int Run(Session& session) override;
};

class EncryptAllCommand : public Command {
public:
    int Run(Session& session) override;
};

class DecryptCommand : public FolderCommand {
public:
    int Run(Session& session) override;
};

// Prints or changes AutoEncrypt and TrashFiles.
class SettingsCommand : public Command {
public:
    std::string ArgumentProblem(std::size_t count) const override;
    int Run(Session& session) override;
};

class TextsCommand : public Command {
public:
    int Run(Session& session) override;
};

// The usage of every command, or of one.
class HelpCommand : public Command {
public:
    std::string ArgumentProblem(std::size_t count) const override;
    int Run(Session& session) override;
};

} // namespace bs::cli
