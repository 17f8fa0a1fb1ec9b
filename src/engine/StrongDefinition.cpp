// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/StrongDefinition.h"

#include "cipher/Blowfish.h"
#include "common/Cp1252.h"
#include "engine/DefinitionWriter.h"
#include "engine/EngineSupport.h"
#include "engine/Folders.h"

namespace bs {

namespace {

char UpperDriveLetter(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

bool LooksStrong(const std::uint8_t* head) {
    // One damaged byte of the magic still names the file as strong, so that the damage is
    // reported rather than the file read as the given format (where it means nothing).
    int differing = 0;
    for (std::size_t i = 0; i < strong::kMagic.size(); ++i)
        differing += head[i] != strong::kMagic[i];
    return differing <= 1;
}

strong::Status ReadStrongDefinition(File& file, StrongDefinition& definition) {
    FileByteSource source(file);
    const strong::Status status = strong::ReadPlainPart(source, definition.part, definition.bytes);
    if (status != strong::Status::Ok)
        return status;
    if (!Utf8ToCp1252(definition.part.name, definition.name))
        return strong::Status::Damaged;
    definition.directories.clear();
    for (const std::string& dir : definition.part.directories) {
        std::string converted;
        if (!Utf8ToCp1252(dir, converted))
            return strong::Status::Damaged;
        definition.directories.push_back(converted);
    }
    return strong::Status::Ok;
}

std::vector<std::uint8_t>
StrongPlainPart(const TFolder& folder, const std::vector<std::string>& directories,
                const strong::RunIdentity& run,
                const std::array<std::uint8_t, strong::kWriterKeySize>* writerKey) {
    strong::PlainPart part = folder.StrongKeys;
    if (writerKey != nullptr)
        part.writerPublicKey = *writerKey;
    part.name = Cp1252ToUtf8(folder.Name);
    part.fileId = folder.FileId;
    // Every directory of a drive's list starts with that drive's letter.
    part.driveLetter = directories.empty() ? 0 : UpperDriveLetter(directories.front()[0]);
    part.run = run;
    part.directories.clear();
    for (const std::string& dir : directories)
        part.directories.push_back(Cp1252ToUtf8(dir));
    return strong::SerialisePlainPart(part);
}

bool WriteDecryptedDefinition(File& file, const TFolder& folder,
                              const std::vector<std::string>& directories) {
    if (folder.Format == FolderFormat::Given) {
        const TBlowfish cipher(kFixedKey);
        return WriteDefinitionSection(file, folder, directories, cipher, nullptr);
    }
    // Without keys a strong folder could never be encrypted: such a file is not written.
    if (!folder.HasStrongKeys())
        return false;
    const auto bytes = StrongPlainPart(folder, directories, {});
    return WriteExact(file, bytes.data(), bytes.size());
}

} // namespace bs
