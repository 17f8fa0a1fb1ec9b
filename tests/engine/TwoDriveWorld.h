#pragma once
// A fresh world for one run of a matrix: two temporary drives and a folder "Docs" (password
// "secret123") with four files over C:\docs and D:\pics, written and not yet encrypted.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/EngineFixture.h"
#include "lang/Catalogue.h"

namespace bs::test {

struct TwoDriveWorld {
    TwoDriveWorld() : ui(std::make_unique<ScriptedUi>()) {
        SelectLanguage("english");
        std::filesystem::create_directories(drives.ConfigDir());
        context.platform = &drives.Platform();
        context.ui = ui.get();
        context.settingsFile = drives.ConfigDir() + "/Brackenshade.INI";
        for (const auto& [path, bytes] : Files())
            EXPECT_TRUE(drives.WriteFile(path, bytes));
        drives.Platform().SetAttributes("C:\\docs\\a.txt", faArchive | faHidden);
        TFolder folder(context, "Docs", "");
        folder.IsEncrypted();
        folder.SetPassword("secret123");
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

    // The one folder of a freshly loaded set, over the given platform.
    std::unique_ptr<TFolderSet> Load(Platform& platform, EngineUi& engineUi) {
        EngineContext c = context;
        c.platform = &platform;
        c.ui = &engineUi;
        auto set = TFolderSet::Create(c);
        EXPECT_EQ(set->Folders.size(), 1u);
        return set;
    }

    TempDrives drives{'C', 'D'};
    std::unique_ptr<ScriptedUi> ui;
    EngineContext context;
    std::string fileId;
};

} // namespace bs::test
