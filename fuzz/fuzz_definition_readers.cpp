// SPDX-License-Identifier: GPL-3.0-or-later
// Definition files as the folder set meets them at start-up: the input is written as
// C:\Brackenshade.DIR\123456.FLD, the folder set is made (recovery of interrupted commits, then
// Load with its three readers) and every folder found is asked IsEncrypted, as is a folder
// that names the file itself. Reading never writes, every answer stays within what the layout
// can hold, and the state IsEncrypted finds follows from the file's size and count alone.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "common/LittleEndian.h"
#include "common/ShortString.h"
#include "engine/DefinitionReader.h"
#include "engine/DirectoryBlocks.h"
#include "engine/Foldset.h"
#include "lang/Catalogue.h"
#include "support/ScriptedUi.h"
#include "support/TempDrives.h"

namespace {

using namespace bs;

constexpr const char* kFileId = "123456";

struct World {
    World() {
        SelectLanguage("english");
        drives.MakeDirectory(FolderDirectory('C'));
        definition = FolderDirectory('C') + "\\" + kFileId + ".FLD";
    }
    TempDrives drives{'C'};
    std::string definition;
};

World& TheWorld() {
    bs::fuzz::PreferMemoryBackedTemp();
    static World world;
    return world;
}

// What IsEncrypted must conclude from the bytes: the definition section must fit (a count the
// file cannot hold is damage), and anything after the password block is an archive.
FolderState ExpectedState(const std::string& bytes) {
    const auto size = static_cast<std::int64_t>(bytes.size());
    if (size < 276)
        return fsUnknown;
    const std::int64_t n = GetInt32LE(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 256);
    if (n < 0 || 276 + 256 * n > size)
        return fsUnknown;
    // A directory block no folder could hold makes the whole file damaged.
    const auto* blocks = reinterpret_cast<const std::uint8_t*>(bytes.data()) + 260;
    for (std::int64_t i = 0; i < n; ++i)
        if (!IsValidDirectoryBlock('C', GetShortString(blocks + 256 * i, 256)))
            return fsUnknown;
    return 276 + 256 * n == size ? fsDecrypted : fsEncrypted;
}

// Whether the file ends right after the password block, a negative count read as none (as
// the password reader reads it).
bool EndsAfterPasswordBlock(const std::string& bytes) {
    if (bytes.size() < 276)
        return false;
    const std::int64_t n = GetInt32LE(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 256);
    return 276 + 256 * std::max<std::int64_t>(n, 0) == static_cast<std::int64_t>(bytes.size());
}

// The number of whole directory blocks the file holds after the count.
std::size_t DirectoryBlocks(const std::string& bytes) {
    return bytes.size() < 260 ? 0 : (bytes.size() - 260) / 256;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& world = TheWorld();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(world.drives.WriteFile(world.definition, bytes), "cannot write the input");
    const fuzz::HostTree before = fuzz::SnapshotTree(world.drives.Root());

    ScriptedUi ui;
    EngineContext context;
    context.platform = &world.drives.Platform();
    context.ui = &ui;
    context.settingsFile = world.drives.ConfigDir() + "/Brackenshade.INI";

    auto set = TFolderSet::Create(context);
    // Each of the three readers reports at most once for one file.
    FUZZ_CHECK(ui.messages.size() <= 3, std::to_string(ui.messages.size()) + " messages");
    FUZZ_CHECK(set->Folders.size() <= 1, "one file makes at most one folder");
    for (auto& item : set->Folders) {
        TFolder& folder = *item.Folder;
        FUZZ_CHECK(folder.FileId == kFileId, folder.FileId);
        FUZZ_CHECK(!folder.Name.empty() && folder.Name.size() <= 255, "name of a short string");
        FUZZ_CHECK(!folder.Directories.empty() &&
                       folder.Directories.size() <= DirectoryBlocks(bytes),
                   "more directories than the file holds");
        FUZZ_CHECK(folder.Password.size() <= 15, "a password block holds 15 characters");
        for (const std::string& dir : folder.Directories)
            FUZZ_CHECK(IsValidDirectoryBlock('C', dir), "a hostile directory was loaded: " + dir);
        folder.IsEncrypted();
    }

    // The reader on its own.
    const DriveDefinition record = ReadDriveDefinition(*context.platform, 'C', world.definition);
    FUZZ_CHECK(record.name.size() <= 255, "name");
    FUZZ_CHECK(record.directories.size() <= DirectoryBlocks(bytes), "directories");
    for (const std::string& dir : record.directories)
        FUZZ_CHECK(IsValidDirectoryBlock('C', dir), "directory " + dir);
    const std::string password = record.StoredPassword();
    FUZZ_CHECK(password.size() <= 15, "password");
    FUZZ_CHECK(password.empty() || EndsAfterPasswordBlock(bytes),
               "a password is read only from a definition section without archive");

    // IsEncrypted on a folder that has a directory on C: and so reads this very file.
    TFolder named(context, "Named", kFileId);
    named.Directories = {"C:\\docs"};
    const std::size_t messagesBefore = ui.messages.size();
    const bool encrypted = named.IsEncrypted();
    const FolderState expected = ExpectedState(bytes);
    FUZZ_CHECK(named.State == expected,
               "state " + std::to_string(named.State) + ", expected " + std::to_string(expected));
    FUZZ_CHECK(encrypted == (expected == fsEncrypted), "IsEncrypted answer");
    FUZZ_CHECK((ui.messages.size() > messagesBefore) == (expected == fsUnknown),
               "a damaged definition section is reported, a sound one is not");
    // The answer is cached until something changes the state.
    FUZZ_CHECK(named.IsEncrypted() == encrypted || expected == fsUnknown, "cached answer");

    FUZZ_CHECK(fuzz::SnapshotTree(world.drives.Root()) == before, "reading changed the drive");
    return 0;
}
