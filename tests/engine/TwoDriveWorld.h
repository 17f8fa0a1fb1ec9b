// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh world for one run of a matrix: two temporary drives and a folder "Docs" (password
// "secret123", in the given or the strong format) with four files over C:\docs and D:\pics,
// written and not yet encrypted; its subdirectory C:\docs\sub has the mode 0750 and
// C:\docs\empty is an empty directory.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "cipher/strong/StrongTestSupport.h"
#include "engine/EngineFixture.h"
#include "lang/Catalogue.h"

namespace bs {
inline void PrintTo(FolderFormat format, std::ostream* os) {
    *os << (format == FolderFormat::Strong ? "strong" : "given");
}
} // namespace bs

namespace bs::test {

struct TwoDriveWorld {
    explicit TwoDriveWorld(FolderFormat folderFormat = FolderFormat::Given)
        : ui(std::make_unique<ScriptedUi>()), format(folderFormat) {
        SelectLanguage("english");
        std::filesystem::create_directories(drives.ConfigDir());
        context.platform = &drives.Platform();
        context.ui = ui.get();
        context.settingsFile = drives.ConfigDir() + "/Brackenshade.INI";
        for (const auto& [path, bytes] : Files())
            EXPECT_TRUE(drives.WriteFile(path, bytes));
        drives.Platform().SetAttributes("C:\\docs\\a.txt", faArchive | faHidden);
        EXPECT_TRUE(drives.Platform().SetMode("C:\\docs\\sub", kSubMode));
        EXPECT_TRUE(drives.MakeDirectory("C:\\docs\\empty"));
        TFolder folder(context, "Docs", "");
        folder.IsEncrypted();
        if (format == FolderFormat::Strong) {
            folder.Format = FolderFormat::Strong;
            folder.StrongKdf = strong::CheapestKdfParameters();
            EXPECT_TRUE(folder.SetStrongPassword("secret123"));
        } else {
            folder.SetPassword("secret123");
        }
        folder.SetDirectories({"C:\\docs", "D:\\pics"});
        EXPECT_TRUE(folder.WriteDefinition());
        fileId = folder.FileId;
    }

    static std::map<std::string, std::string> Files() {
        return {{"C:\\docs\\a.txt", "alpha"},
                {"C:\\docs\\sub\\b.bin", RandomBytes(20000, 5)},
                {"D:\\pics\\c.bin", RandomBytes(9000, 6)},
                {"D:\\pics\\d.txt", ""}};
    }

    static constexpr int kSubMode = 0750;

    // The directories as a round trip keeps them: the empty one stays, and the subdirectory has
    // its mode, or is still private (0700) when a run that failed made it (both formats
    // record directory modes).
    void ExpectDirectoriesKept() {
        Platform& platform = drives.Platform();
        EXPECT_TRUE(platform.Exists("C:\\docs\\empty"));
        const int mode = platform.GetMode("C:\\docs\\sub");
        EXPECT_TRUE(mode == kSubMode || mode == 0700) << std::oct << mode;
    }

    // What a fresh look at the folder says is true on the disk: a drive that holds an archive
    // has no file of the folder left plain, under its own name or a private one of a run.
    void ExpectNothingPlainBesideAnArchive(const TFolder& folder) {
        for (char letter : {'C', 'D'}) {
            if (!HasArchive(folder, letter))
                continue;
            SCOPED_TRACE(std::string("drive ") + letter + " holds an archive");
            for (const auto& [path, bytes] : Files())
                if (path[0] == letter) {
                    EXPECT_FALSE(drives.Platform().Exists(path)) << path;
                }
            std::vector<std::string> pending = {letter == 'C' ? "C:\\docs" : "D:\\pics"};
            while (!pending.empty()) {
                const std::string dir = pending.back();
                pending.pop_back();
                std::vector<SearchRec> entries;
                drives.Platform().FindFiles(dir + "\\*.*", faAnyFile & ~faVolumeId, entries);
                for (const SearchRec& rec : entries) {
                    if (rec.Name == "." || rec.Name == "..")
                        continue;
                    const std::string path = dir + "\\" + rec.Name;
                    if (rec.Attr & faDirectory) {
                        pending.push_back(path);
                    } else if (rec.Name.rfind("." + fileId + ".", 0) == 0) {
                        // A wipe's remnant that a power cut brought back under a new inode:
                        // overwritten already, it holds nothing of the files.
                        const std::string bytes = drives.ReadFile(path);
                        for (const auto& [original, contents] : Files())
                            EXPECT_TRUE(contents.empty() || bytes != contents) << path;
                    } else {
                        EXPECT_EQ(rec.Name, "Brackenshade ENCRYPTED.txt") << path;
                    }
                }
            }
        }
    }

    // The one folder of a freshly loaded set, over the given platform.
    std::unique_ptr<TFolderSet> Load(Platform& platform, EngineUi& engineUi) {
        EngineContext c = context;
        c.platform = &platform;
        c.ui = &engineUi;
        auto set = TFolderSet::Create(c);
        EXPECT_EQ(set->Folders.size(), 1u);
        return set;
    }

    // The drive's definition file is sound: a definition alone, or (encrypted) with a complete
    // archive that passes every check of its format.
    void ExpectSoundDefinition(const TFolder& folder, char letter, bool encrypted) const {
        SCOPED_TRACE(std::string("drive ") + letter);
        const std::string bytes = drives.ReadFile(folder.DefinitionFile(letter));
        if (format == FolderFormat::Given) {
            const ParsedDefinition def =
                ParseDefinition(bytes, encrypted ? "secret123" : "Pelmetgrab");
            EXPECT_TRUE(def.wellFormed);
            EXPECT_EQ(def.hasArchive, encrypted);
            if (def.hasArchive) {
                EXPECT_EQ(def.storedChecksum, def.computedChecksum);
            }
            return;
        }
        const std::vector<std::uint8_t> file(bytes.begin(), bytes.end());
        strong::PlainPart part;
        std::vector<std::uint8_t> plain;
        MemorySource source(file);
        ASSERT_EQ(strong::ReadPlainPart(source, part, plain), strong::Status::Ok);
        EXPECT_EQ(plain.size() < file.size(), encrypted);
        if (encrypted) {
            std::vector<StoredEntry> entries;
            EXPECT_EQ(DecryptFile(file, "secret123", entries), strong::Status::Ok);
        }
    }

    // Whether the drive's definition file holds an archive.
    bool HasArchive(const TFolder& folder, char letter) const {
        const std::string bytes = drives.ReadFile(folder.DefinitionFile(letter));
        if (format == FolderFormat::Given)
            return ParseDefinition(bytes, "Pelmetgrab").hasArchive;
        const std::vector<std::uint8_t> file(bytes.begin(), bytes.end());
        strong::PlainPart part;
        std::vector<std::uint8_t> plain;
        MemorySource source(file);
        return strong::ReadPlainPart(source, part, plain) != strong::Status::Ok ||
               plain.size() < file.size();
    }

    TempDrives drives{'C', 'D'};
    std::unique_ptr<ScriptedUi> ui;
    FolderFormat format;
    EngineContext context;
    std::string fileId;
};

} // namespace bs::test
