// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Foldset.h"

#include "common/SecureZero.h"
#include "engine/Commit.h"
#include "engine/DefinitionReader.h"
#include "engine/EngineSupport.h"
#include "engine/InterruptedWipe.h"
#include "engine/RestoreJournal.h"
#include "lang/GlobalTexts.h"

namespace bs {

std::unique_ptr<TFolderSet> TFolderSet::Create(const EngineContext& context) {
    auto set = CreateEmpty(context);
    // A run that was cut short (a crash, a kill) is finished or undone before anything is read.
    RecoverInterruptedCommits(context);
    RecoverInterruptedRestores(context);
    FinishInterruptedWipes(context);
    set->Load();
    return set;
}

std::unique_ptr<TFolderSet> TFolderSet::CreateEmpty(const EngineContext& context) {
    return std::unique_ptr<TFolderSet>(new TFolderSet(context));
}

void TFolderSet::Load() {
    Folders.clear();
    Unusable.clear();
    Platform& platform = *context_.platform;
    std::vector<UnusableFolder> refused;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (!IsFixedDrive(context_, letter))
            continue;
        const std::string dir = FolderDirectory(letter);
        if (!platform.ChangeDirectory(dir))
            continue;
        std::vector<SearchRec> files;
        if (!platform.FindFiles(dir + "\\*.FLD", faArchive, files)) {
            // Folders may be in it: that they cannot be seen is said, not hidden.
            UnusableFolder unlisted;
            unlisted.reason = platform.GetOwnership(dir) == Ownership::Foreign
                                  ? UnusableFolder::Reason::Foreign
                                  : UnusableFolder::Reason::Unreadable;
            unlisted.path = dir;
            Unusable.push_back(std::move(unlisted));
            continue;
        }
        for (const SearchRec& rec : files) {
            if (rec.Attr & faDirectory)
                continue;
            const std::string path = dir + "\\" + rec.Name;
            const DriveDefinition definition = ReadDriveDefinition(platform, letter, path);
            LoadDefinition(definition, path, rec.Name.substr(0, rec.Name.find('.')), refused);
        }
    }
    // A folder that another drive's file gave is listed as a folder (its commands refuse, and
    // say why); one that no file gave is listed as unusable, once.
    for (UnusableFolder& folder : refused) {
        if (FindByFileId(folder.fileId) != nullptr)
            continue;
        bool listed = false;
        for (const UnusableFolder& other : Unusable)
            listed = listed || other.fileId == folder.fileId;
        if (!listed)
            Unusable.push_back(std::move(folder));
    }
}

namespace {

// How loading tells of a file it cannot take whole, as reading it name block, directories and
// password block each on its own would: a file cut short in its directories is told of twice
// when its folder is new (once for the directories, once for the password behind them).
class LoadReport {
public:
    explicit LoadReport(const EngineContext& context) : context_(context), texts_(Texts()) {}

    void CannotOpen() { Show(texts_.Msg_CannotOpenFolder.Text()); }
    void CannotReadName() { Show(texts_.Msg_CannotReadFolderName.Text()); }
    void CannotRead(const std::string& subject) {
        Show(WithSubject(texts_.Msg_CannotReadFolder.Text(), subject));
    }
    void WrittenByNewerVersion(const std::string& subject) {
        Show(WithSubject(texts_.Msg_NewerFormat.Text(), subject));
    }

private:
    void Show(const std::string& text) {
        ShowError(context_, text, texts_.Title_FolderReadError.Text());
    }

    const EngineContext& context_;
    const GlobalTexts& texts_;
};

} // namespace

void TFolderSet::LoadDefinition(const DriveDefinition& definition, const std::string& path,
                                const std::string& id, std::vector<UnusableFolder>& refused) {
    LoadReport report(context_);
    const auto refuse = [&](UnusableFolder::Reason reason, const std::string& name) {
        UnusableFolder folder;
        folder.reason = reason;
        folder.fileId = id;
        folder.name = name;
        folder.path = path;
        if (reason != UnusableFolder::Reason::Foreign &&
            reason != UnusableFolder::Reason::Unreadable)
            folder.format = definition.format;
        refused.push_back(std::move(folder));
    };
    switch (definition.status) {
    case DefinitionStatus::Absent:
        return;
    case DefinitionStatus::Foreign:
        // Another user's file is not ours to load: listed under its name, never acted on.
        refuse(UnusableFolder::Reason::Foreign,
               ReadNameForDisplay(*context_.platform, definition.drive, path));
        return;
    case DefinitionStatus::Unopenable:
        report.CannotOpen();
        refuse(UnusableFolder::Reason::Unreadable, {});
        return;
    case DefinitionStatus::NameShort:
        report.CannotReadName();
        refuse(UnusableFolder::Reason::Damaged, {});
        return;
    case DefinitionStatus::Misplaced:
        // Another folder's or drive's file under this name: its directories are not this
        // folder's. The folder's other drives are loaded; every command on it refuses.
        ShowError(context_, WithSubject(Texts().Msg_DefinitionMisplaced.Text(), path),
                  Texts().Title_FolderChanged.Text());
        // The name it holds is this folder's only when the file says it is this folder's
        // (copied to another drive); another folder's name would list that folder twice.
        refuse(UnusableFolder::Reason::Misplaced,
               definition.strongKeys.fileId == id ? definition.name : std::string());
        return;
    default:
        break;
    }
    if (definition.format == FolderFormat::Strong) {
        if (!definition.Sound()) {
            if (definition.newerVersion)
                report.WrittenByNewerVersion(path);
            else
                report.CannotRead(path);
            refuse(UnusableFolder::Reason::Damaged, {});
            refused.back().newerVersion = definition.newerVersion;
            return;
        }
    } else {
        // A file without a name holds no folder that could be named.
        if (definition.name.empty()) {
            refuse(UnusableFolder::Reason::Damaged, {});
            return;
        }
        if (definition.status == DefinitionStatus::CountShort ||
            definition.status == DefinitionStatus::BadDirectory ||
            definition.status == DefinitionStatus::DirectoriesShort)
            report.CannotRead(definition.name); // the directories read so far are kept
    }
    if (definition.name.empty() || definition.directories.empty()) {
        refuse(UnusableFolder::Reason::Damaged, definition.name);
        return;
    }
    TFolder* folder = FindByFileId(id);
    if (folder == nullptr) {
        auto created = std::make_unique<TFolder>(context_, definition.name, id);
        if (definition.format == FolderFormat::Strong) {
            created->Format = FolderFormat::Strong;
            created->StrongKeys = definition.strongKeys;
        } else if (definition.Sound()) {
            std::string password = definition.StoredPassword();
            created->SetPassword(password);
            SecureClear(password);
        } else {
            report.CannotRead(definition.name); // the password block is not there: none is known
        }
        created->State = fsUnknown;
        folder = created.get();
        Folders.push_back(Item{definition.name, std::move(created)});
    }
    for (const std::string& d : definition.directories)
        folder->AddDirectory(d);
}

TFolder* TFolderSet::FindByFileId(const std::string& id) const {
    for (const Item& item : Folders)
        if (item.Folder->FileId == id)
            return item.Folder.get();
    return nullptr;
}

const UnusableFolder* TFolderSet::FindUnusable(const std::string& nameOrId) const {
    for (const UnusableFolder& folder : Unusable)
        if (!folder.name.empty() && folder.name == nameOrId)
            return &folder;
    for (const UnusableFolder& folder : Unusable)
        if (!folder.fileId.empty() && folder.fileId == nameOrId)
            return &folder;
    return nullptr;
}

std::unique_ptr<TFolderSet> TFolderSet::Clone() const {
    auto copy = CreateEmpty(context_);
    for (const Item& item : Folders)
        copy->Folders.push_back(Item{item.Name, item.Folder->Clone()});
    copy->Unusable = Unusable;
    return copy;
}

void TFolderSet::EncryptAll() {
    for (Item& item : Folders)
        if (!item.Folder->IsEncrypted() || item.Folder->IsPartlyEncrypted())
            item.Folder->Encrypt();
}

} // namespace bs
