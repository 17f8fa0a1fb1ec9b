#include "engine/Foldset.h"

#include <algorithm>
#include <cstring>

#include "cipher/Blowfish.h"
#include "common/LittleEndian.h"
#include "common/SecureZero.h"
#include "common/ShortString.h"
#include "engine/ArchiveFormat.h"
#include "engine/Commit.h"
#include "engine/DirectoryBlocks.h"
#include "engine/EngineSupport.h"
#include "engine/RestoreJournal.h"
#include "engine/StrongDefinition.h"
#include "lang/GlobalTexts.h"

namespace bs {

std::unique_ptr<TFolderSet> TFolderSet::Create(const EngineContext& context) {
    auto set = CreateEmpty(context);
    // A run that was cut short (a crash, a kill) is finished or undone before anything is read.
    RecoverInterruptedCommits(context);
    RecoverInterruptedRestores(context);
    set->Load();
    return set;
}

std::unique_ptr<TFolderSet> TFolderSet::CreateEmpty(const EngineContext& context) {
    return std::unique_ptr<TFolderSet>(new TFolderSet(context));
}

void TFolderSet::Load() {
    Folders.clear();
    Platform& platform = *context_.platform;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (!IsFixedDrive(context_, letter))
            continue;
        const std::string dir = FolderDirectory(letter);
        if (!platform.ChangeDirectory(dir))
            continue;
        std::vector<SearchRec> files;
        platform.FindFiles(dir + "\\*.FLD", faArchive, files);
        for (const SearchRec& rec : files) {
            if (rec.Attr & faDirectory)
                continue;
            const std::string path = dir + "\\" + rec.Name;
            if (platform.GetOwnership(path) != Ownership::Own)
                continue; // another user's file is not ours to load
            if (IsStrongDefinitionFile(platform, path)) {
                LoadStrong(path, rec.Name.substr(0, rec.Name.find('.')));
                continue;
            }
            const std::string name = ReadFolderName(path);
            if (name.empty())
                continue;
            const std::vector<std::string> dirs = ReadDirectoryList(path);
            if (dirs.empty())
                continue;
            const std::string id = rec.Name.substr(0, rec.Name.find('.'));
            TFolder* folder = FindByFileId(id);
            if (folder == nullptr) {
                auto created = std::make_unique<TFolder>(context_, name, id);
                std::string password = ReadStoredPassword(path);
                created->SetPassword(password);
                SecureClear(password);
                created->State = fsUnknown;
                folder = created.get();
                Folders.push_back(Item{name, std::move(created)});
            }
            for (const std::string& d : dirs)
                folder->AddDirectory(d);
        }
    }
}

void TFolderSet::LoadStrong(const std::string& path, const std::string& id) {
    StrongDefinition definition;
    auto file = context_.platform->OpenRead(path);
    // The directories are input like the given format's directory blocks.
    const auto invalid = [&](const std::string& dir) {
        return !IsValidDirectoryBlock(path[0], dir);
    };
    if (!file || ReadStrongDefinition(*file, definition) != strong::Status::Ok ||
        std::any_of(definition.directories.begin(), definition.directories.end(), invalid)) {
        const GlobalTexts& texts = Texts();
        ShowError(context_, WithSubject(texts.Msg_CannotReadFolder.Text(), path),
                  texts.Title_FolderReadError.Text());
        return;
    }
    if (definition.name.empty() || definition.directories.empty())
        return;
    TFolder* folder = FindByFileId(id);
    if (folder == nullptr) {
        auto created = std::make_unique<TFolder>(context_, definition.name, id);
        created->Format = FolderFormat::Strong;
        created->StrongKeys = definition.part;
        created->StrongKeys.name.clear();
        created->StrongKeys.directories.clear();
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

namespace {

// Reads the definition section of one file, reporting as the folder set does.
class DefinitionReader {
public:
    DefinitionReader(const EngineContext& context, const std::string& path)
        : context_(context), texts_(Texts()), file_(context.platform->OpenRead(path)) {
        if (!file_)
            Report(texts_.Msg_CannotOpenFolder.Text());
    }

    bool Open() const { return file_ != nullptr; }

    bool ReadName() {
        std::uint8_t block[kBlockSize];
        if (!ReadExact(*file_, block, kBlockSize)) {
            Report(texts_.Msg_CannotReadFolderName.Text());
            return false;
        }
        name_ = GetShortString(block, kBlockSize);
        return true;
    }

    // The directory count; a negative one reads as none.
    bool ReadCount(std::int64_t& count) {
        std::uint8_t bytes[4];
        if (!ReadExact(*file_, bytes, 4)) {
            ReportWithName();
            return false;
        }
        count = std::max<std::int32_t>(0, GetInt32LE(bytes));
        return true;
    }

    bool ReadDirectory(std::string& dir) {
        std::uint8_t block[kBlockSize];
        if (!ReadExact(*file_, block, kBlockSize)) {
            ReportWithName();
            return false;
        }
        dir = GetShortString(block, kBlockSize);
        return true;
    }

    File& file() { return *file_; }
    const std::string& name() const { return name_; }

    void ReportWithName() { Report(WithSubject(texts_.Msg_CannotReadFolder.Text(), name_)); }

private:
    void Report(const std::string& text) {
        ShowError(context_, text, texts_.Title_FolderReadError.Text());
    }

    const EngineContext& context_;
    const GlobalTexts& texts_;
    std::unique_ptr<File> file_;
    std::string name_;
};

} // namespace

std::string TFolderSet::ReadFolderName(const std::string& path) {
    DefinitionReader reader(context_, path);
    if (!reader.Open() || !reader.ReadName())
        return {};
    return reader.name();
}

std::vector<std::string> TFolderSet::ReadDirectoryList(const std::string& path) {
    std::vector<std::string> list;
    DefinitionReader reader(context_, path);
    if (!reader.Open() || !reader.ReadName())
        return list;
    std::int64_t count = 0;
    if (!reader.ReadCount(count))
        return list;
    for (std::int64_t i = 0; i < count; ++i) {
        std::string dir;
        if (!reader.ReadDirectory(dir))
            break; // the directories read so far are kept
        // A directory no folder could hold: the whole file is damaged, none of it is used.
        if (!IsValidDirectoryBlock(path[0], dir)) {
            reader.ReportWithName();
            return {};
        }
        list.push_back(dir);
    }
    return list;
}

std::string TFolderSet::ReadStoredPassword(const std::string& path) {
    DefinitionReader reader(context_, path);
    if (!reader.Open() || !reader.ReadName())
        return {};
    std::int64_t count = 0;
    if (!reader.ReadCount(count))
        return {};
    for (std::int64_t i = 0; i < count; ++i) {
        std::string dir;
        if (!reader.ReadDirectory(dir))
            return {};
    }
    std::uint8_t block[kPasswordBlock] = {};
    if (!ReadExact(reader.file(), block, kPasswordBlock)) {
        reader.ReportWithName();
        return {};
    }
    // Only a decrypted folder's block is under the fixed key; after it the file ends.
    if (reader.file().Position() != reader.file().Size())
        return {};
    const TBlowfish cipher(kFixedKey);
    cipher.DecryptBuffer(block, HighIndexFor(kPasswordBlock));
    std::string password = GetShortString(block, kPasswordBlock);
    SecureZero(block, sizeof block);
    return password;
}

std::unique_ptr<TFolderSet> TFolderSet::Clone() const {
    auto copy = CreateEmpty(context_);
    for (const Item& item : Folders)
        copy->Folders.push_back(Item{item.Name, item.Folder->Clone()});
    return copy;
}

void TFolderSet::EncryptAll() {
    for (Item& item : Folders)
        if (!item.Folder->IsEncrypted())
            item.Folder->Encrypt();
}

} // namespace bs
