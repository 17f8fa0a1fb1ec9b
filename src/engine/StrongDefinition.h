// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plain part of a strong folder's definition files as the engine reads and writes it:
// its texts are code page 1252 in the engine and UTF-8 in the file.
#include <memory>
#include <string>
#include <vector>

#include "cipher/strong/ByteStreams.h"
#include "cipher/strong/PlainPart.h"
#include "platform/Platform.h"

namespace bs {

class TFolder;

class FileByteSource : public strong::ByteSource {
public:
    explicit FileByteSource(File& file) : file_(file) {}
    std::int64_t Read(std::uint8_t* buffer, std::size_t count) override {
        return file_.Read(buffer, count);
    }

private:
    File& file_;
};

class FileByteSink : public strong::ByteSink {
public:
    explicit FileByteSink(File& file) : file_(file) {}
    bool Write(const std::uint8_t* data, std::size_t count) override {
        return file_.Write(data, count) == static_cast<std::int64_t>(count);
    }

private:
    File& file_;
};

struct StrongDefinition {
    strong::PlainPart part;               // as stored (UTF-8)
    std::vector<std::uint8_t> bytes;      // the plain part's bytes
    std::string name;                     // 1252
    std::vector<std::string> directories; // 1252
};

// True when the first kMagic.size() bytes are the strong format's magic, or all of it but one
// byte.
bool LooksStrong(const std::uint8_t* head);

// Reads the plain part from the file's current position (its start). Texts that 1252 cannot
// hold count as damage: the program never writes them.
strong::Status ReadStrongDefinition(File& file, StrongDefinition& definition);

// The plain part of the folder's definition file for a drive holding these directories (all
// on that drive), bound to the folder's FileId, the drive and the run (empty while decrypted).
// writerKey: the writer key an archive that follows is signed with (zero: unsigned); without,
// the one the folder knows of.
std::vector<std::uint8_t>
StrongPlainPart(const TFolder& folder, const std::vector<std::string>& directories,
                const strong::RunIdentity& run,
                const std::array<std::uint8_t, strong::kWriterKeySize>* writerKey = nullptr);

// Writes the definition of a decrypted folder (either format) for one drive.
bool WriteDecryptedDefinition(File& file, const TFolder& folder,
                              const std::vector<std::string>& directories);

} // namespace bs
