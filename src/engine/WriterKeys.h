// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The writer keys this computer keeps: per folder, the seed of the writer key that signs its
// archives (strong/WriterKey.h), so that an encryption, which has no password, can sign. They
// are kept in WriterKeys.INI beside FolderKeys.INI (private, replaced atomically), section
// [WriterKeys], one line per folder: "<FileId>=<the folder's X25519 public key> <seed>", both
// in lower-case hexadecimal. A key is written whenever the password or the recovery key opens
// the folder's secret key or makes a new one, and forgotten when the folder is deleted.
#include <optional>
#include <string>

#include "cipher/strong/WriterKey.h"
#include "engine/Context.h"

namespace bs {

class TFolder;

// Empty without a settings file.
std::string WriterKeysFile(const EngineContext& context);

// The writer key kept for the folder's present key pair: nothing when none is kept, when the
// one kept belongs to another key pair (a password changed elsewhere), or when the folder's
// definition names another writer key.
std::optional<strong::WriterKey> KeptWriterKey(const EngineContext& context, const TFolder& folder);

// False on a write failure (nothing kept without a settings file: true).
bool KeepWriterKey(const EngineContext& context, const std::string& fileId,
                   const std::array<std::uint8_t, strong::kKeySize>& folderPublicKey,
                   const strong::WriterKey& key);
bool ForgetWriterKey(const EngineContext& context, const std::string& fileId);

} // namespace bs
