// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TFolderSet: every protected folder found in the folder directories of the fixed drives.
#include <memory>
#include <string>
#include <vector>

#include "engine/Folders.h"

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
    std::unique_ptr<TFolderSet> Clone() const;
    void EncryptAll();

    std::vector<Item> Folders;

    const EngineContext& Context() const { return context_; }

private:
    explicit TFolderSet(const EngineContext& context) : context_(context) {}
    // Takes one definition file's folder (or more directories of a folder already found).
    void LoadDefinition(const DriveDefinition& definition, const std::string& path,
                        const std::string& id);
    EngineContext context_;
};

} // namespace bs
