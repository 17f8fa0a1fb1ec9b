// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A folder engine over two temporary fixed drives C: and D:, English texts, a scripted user
// interface, and helpers to look at the files as the user would.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Foldset.h"
#include "support/ScriptedUi.h"
#include "support/TempDrives.h"

namespace bs::test {

// What the user sees of one file: contents, DOS attributes, permission bits, DOS time.
struct FileState {
    std::string bytes;
    int attr = 0;
    int mode = 0;
    std::int32_t time = 0;
    bool operator==(const FileState&) const = default;
};

// Every plain file under the given DOS directories (recursively), keyed by DOS path.
using Tree = std::map<std::string, FileState>;

// One entry of an archive as an independent reader finds it.
struct ArchiveEntry {
    std::string path;
    std::int32_t size = 0;
    std::int32_t time = 0;
    std::int32_t attr = 0;
    std::string tail;     // header bytes 292..303
    std::string reserved; // header bytes 256..279
    std::string data;
};

struct ParsedDefinition {
    std::string name;
    std::vector<std::string> directories;
    std::string passwordBlock; // deciphered, 16 bytes
    bool hasArchive = false;
    std::vector<ArchiveEntry> entries;
    std::int32_t storedCount = 0;
    std::int32_t storedChecksum = 0;
    std::int32_t computedChecksum = 0;
    bool wellFormed = false; // the layout adds up to the file's size
};

// Reads a definition file straight from its bytes; key deciphers the password block (the
// fixed key for a definition section alone, the folder password with an archive).
ParsedDefinition ParseDefinition(const std::string& bytes, const std::string& key);

class EngineTest : public ::testing::Test {
protected:
    EngineTest();
    ~EngineTest() override;

    // A new folder written to its definition files, as the configuration dialog makes one.
    std::unique_ptr<TFolder> MakeFolder(const std::string& name, const std::string& password,
                                        const std::vector<std::string>& directories);
    std::unique_ptr<TFolderSet> LoadSet();

    Tree Snapshot(const std::vector<std::string>& directories);
    std::string DefinitionBytes(const TFolder& folder, char letter);
    void SetTrashFiles(bool on);
    // Sets DOS attributes and a DOS time on a file made with drives.WriteFile.
    void Touch(const std::string& dosPath, int attr, std::int32_t dosTime);

    TempDrives drives{'C', 'D'};
    ScriptedUi ui;
    EngineContext context;
};

std::string MessagesOf(const ScriptedUi& ui); // for failure output

} // namespace bs::test

namespace bs::test {

// Builds a definition file with an archive from parts, the way any writer of the format
// would: for hand-made archives (damaged, hostile, or from another writer).
struct PlannedEntry {
    std::string path;
    std::string data;
    std::int32_t time = 0x58210000; // 2024-01-01 00:00
    std::int32_t attr = faArchive;
    int mode = -1;                  // -1: no permission tag
    std::int32_t sizeOverride = -1; // a header size that lies
};

std::string BuildArchive(const std::string& name, const std::vector<std::string>& dirs,
                         const std::string& password, const std::vector<PlannedEntry>& entries,
                         std::int32_t checksumDelta = 0);

// Random bytes from a fixed seed.
std::string RandomBytes(std::size_t size, unsigned seed);

} // namespace bs::test

// Compares byte strings without printing megabytes of binary on a mismatch.
#define EXPECT_BYTES_EQ(a, b) EXPECT_TRUE((a) == (b)) << #a << " differs from " << #b
