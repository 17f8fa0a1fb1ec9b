// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing definition sections: the name block, the directory count, the directory blocks of
// one drive and the password block, for WriteDefinition and for the start of an archive.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Context.h"

namespace bs {

class File;
class TBlowfish;
class TFolder;

// Writes the definition section to file. The password block is enciphered with cipher (the
// fixed key for a definition file alone, the folder password before an archive). When
// checksum is given, the plain bytes are added to it. False on a short write.
bool WriteDefinitionSection(File& file, const TFolder& folder,
                            const std::vector<std::string>& directories, const TBlowfish& cipher,
                            std::int32_t* checksum);

// Changes into the folder directory of a drive, creating it when missing, and hides it.
bool EnsureFolderDirectory(const EngineContext& context, char letter);

// Rewrites every drive's definition file as a definition section only, all drives in one
// commit, and wipes the files of drives where the folder no longer has directories. A file
// that holds an archive is never replaced or wiped: the write is refused. The drives written
// are remembered for the folder.
class DefinitionWriter {
public:
    DefinitionWriter(const EngineContext& context, TFolder& folder)
        : context_(context), folder_(folder) {}
    bool WriteAll();
    // The end of a decryption: only the given drives, whose archives were restored, are
    // rewritten; every other drive is left as it is.
    bool WriteRestored(const std::string& restoredDrives);

private:
    bool Write(const std::string* restoredDrives);

    const EngineContext& context_;
    TFolder& folder_;
};

} // namespace bs
