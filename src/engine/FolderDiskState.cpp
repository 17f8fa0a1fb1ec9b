#include "engine/FolderDiskState.h"

#include <algorithm>

#include "common/LittleEndian.h"
#include "engine/ArchiveFormat.h"
#include "engine/EngineSupport.h"
#include "engine/Folders.h"
#include "engine/StrongDefinition.h"
#include "lang/GlobalTexts.h"
#include "platform/Platform.h"

namespace bs {

namespace {

constexpr const char* kDrivesSection = "FolderDrives";

bool Contains(const std::string& letters, char letter) {
    return letters.find(letter) != std::string::npos;
}

} // namespace

DefinitionKind ReadDefinitionKind(Platform& platform, const std::string& path) {
    if (!platform.Exists(path))
        return DefinitionKind::Absent;
    auto file = platform.OpenRead(path);
    if (!file)
        return DefinitionKind::Unopenable;
    const std::int64_t size = file->Size();
    std::uint8_t head[kBlockSize + 4];
    const std::int64_t got = size < 0 ? -1 : file->Read(head, sizeof head);
    if (got >= std::int64_t(strong::kMagic.size()) && LooksStrong(head)) {
        StrongDefinition definition;
        if (!file->Seek(0) || ReadStrongDefinition(*file, definition) != strong::Status::Ok)
            return DefinitionKind::Damaged;
        return file->Position() == size ? DefinitionKind::Plain : DefinitionKind::Archive;
    }
    if (got != std::int64_t(sizeof head))
        return DefinitionKind::Damaged;
    const std::int64_t n = GetInt32LE(head + kBlockSize);
    const std::int64_t sectionEnd =
        std::int64_t(kBlockSize + 4 + kPasswordBlock) + n * std::int64_t(kBlockSize);
    if (n < 0 || sectionEnd > size)
        return DefinitionKind::Damaged;
    return sectionEnd == size ? DefinitionKind::Plain : DefinitionKind::Archive;
}

FolderDiskState ReadFolderDiskState(const EngineContext& context, const std::string& fileId,
                                    const std::vector<std::string>& directories) {
    const std::string remembered = RememberedDrives(context, fileId);
    std::string drives = remembered;
    for (const std::string& dir : directories)
        if (!dir.empty() && dir[0] >= 'A' && dir[0] <= 'Z')
            drives = UniteDrives(drives, std::string(1, dir[0]));
    FolderDiskState state;
    for (char letter : drives) {
        const std::string path = FolderDirectory(letter) + "\\" + fileId + ".FLD";
        DefinitionKind kind = DefinitionKind::Absent;
        if (IsFixedDrive(context, letter))
            kind = ReadDefinitionKind(*context.platform, path);
        switch (kind) {
        case DefinitionKind::Absent:
            // A drive of a directory not written yet is no loss; a remembered one is.
            if (Contains(remembered, letter))
                state.missingDrives.push_back(letter);
            break;
        case DefinitionKind::Plain:
            state.plainDrives.push_back(letter);
            break;
        case DefinitionKind::Archive:
            state.archiveDrives.push_back(letter);
            break;
        case DefinitionKind::Unopenable:
            state.unopenableDrives.push_back(letter);
            break;
        case DefinitionKind::Damaged:
            state.damagedDrives.push_back(letter);
            break;
        }
    }
    return state;
}

bool ReportUnreadable(const EngineContext& context, const FolderDiskState& state,
                      const std::string& folderName) {
    const GlobalTexts& texts = Texts();
    if (!state.unopenableDrives.empty() ||
        (state.archiveDrives.empty() && state.plainDrives.empty() && state.missingDrives.empty() &&
         state.damagedDrives.empty())) {
        ShowError(context, texts.Msg_CannotOpenFolder.Text(), texts.Title_ReadError.Text());
        return true;
    }
    if (!state.damagedDrives.empty()) {
        ShowError(context, WithSubject(texts.Msg_ReadFolderError.Text(), folderName),
                  texts.Title_ReadError.Text());
        return true;
    }
    return false;
}

std::string RememberedDrivesFile(const EngineContext& context) {
    const std::string& settings = context.settingsFile;
    const std::size_t slash = settings.find_last_of("/\\");
    if (settings.empty() || slash == std::string::npos)
        return {};
    return settings.substr(0, slash + 1) + "FolderDrives.INI";
}

std::string RememberedDrives(const EngineContext& context, const std::string& fileId) {
    const std::string file = RememberedDrivesFile(context);
    if (file.empty() || fileId.empty())
        return {};
    const std::string value = context.platform->ReadProfileString(file, kDrivesSection, fileId, "");
    std::string letters;
    for (char c : value)
        if (c >= 'A' && c <= 'Z')
            letters = UniteDrives(letters, std::string(1, c));
    return letters;
}

bool RememberDrives(const EngineContext& context, const std::string& fileId,
                    const std::string& letters) {
    const std::string file = RememberedDrivesFile(context);
    if (file.empty() || fileId.empty())
        return true;
    if (RememberedDrives(context, fileId) == letters)
        return true;
    return context.platform->WriteProfileString(file, kDrivesSection, fileId, letters);
}

std::string DriveList(const std::string& letters) {
    std::string text;
    for (char letter : letters)
        text += (text.empty() ? "" : ", ") + std::string(1, letter) + ":";
    return text;
}

std::string UniteDrives(const std::string& a, const std::string& b) {
    std::string all = a + b;
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

} // namespace bs
