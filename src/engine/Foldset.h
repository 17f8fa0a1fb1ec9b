// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TFolderSet: every protected folder found in the folder directories of the fixed drives, and
// every folder found there that cannot be used, with the reason.
#include <memory>
#include <string>
#include <vector>

#include "engine/Folders.h"
#include "engine/UnusableFolder.h"

namespace bs {

struct DriveDefinition;

class TFolderSet {
public:
    struct Item {
        std::string Name;
        std::unique_ptr<TFolder> Folder;
    };

    static std::unique_ptr<TFolderSet> Create(const EngineContext& context); // loads
    static std::unique_ptr<TFolderSet> CreateEmpty(const EngineContext& context);

    void Load();
    TFolder* FindByFileId(const std::string& id) const;
    // A folder that cannot be used, by its name (code page 1252, exactly) or its FileId.
    const UnusableFolder* FindUnusable(const std::string& nameOrId) const;
    std::unique_ptr<TFolderSet> Clone() const;
    void EncryptAll();

    std::vector<Item> Folders;
    // Definition files (or a drive's whole folder directory) that hold no folder of Folders
    // and cannot be used, one entry per FileId, in the order they were found.
    std::vector<UnusableFolder> Unusable;

    const EngineContext& Context() const { return context_; }

private:
    explicit TFolderSet(const EngineContext& context) : context_(context) {}
    // Takes one definition file's folder (or more directories of a folder already found); a
    // file it cannot take goes to refused.
    void LoadDefinition(const DriveDefinition& definition, const std::string& path,
                        const std::string& id, std::vector<UnusableFolder>& refused);
    EngineContext context_;
};

} // namespace bs
