// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ModeJournal.h"

#include <charconv>

#include "engine/EngineSupport.h"
#include "engine/FolderDiskState.h"
#include "engine/Folders.h"

namespace bs {

namespace {

// One line a file: mode (octal), attributes, device, inode, then the DOS path to the line's
// end. A path holds no line break.
constexpr const char* kHeader = "BSMOD 1\n";
constexpr std::int64_t kLargestNote = std::int64_t(1) << 30;

struct Noted {
    int mode = 0;
    int attributes = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::string path;
};

template <typename T> bool TakeNumber(std::string_view& text, T& out, int base) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    if (error != std::errc() || end == text.data() + text.size() || *end != ' ')
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
    return true;
}

bool ParseLine(std::string_view line, Noted& out) {
    if (!TakeNumber(line, out.mode, 8) || !TakeNumber(line, out.attributes, 10) ||
        !TakeNumber(line, out.device, 10) || !TakeNumber(line, out.inode, 10) || line.empty())
        return false;
    out.path = line;
    return out.mode >= 0 && out.mode <= 07777;
}

} // namespace

std::string ModeJournalFile(char letter, const std::string& fileId) {
    return FolderDirectory(letter) + "\\" + fileId + ".MOD";
}

std::unique_ptr<ModeJournal> ModeJournal::Begin(const EngineContext& context, char letter,
                                                const std::string& fileId) {
    auto file = context.platform->Create(ModeJournalFile(letter, fileId), kModePrivate);
    if (!file || !WriteExact(*file, kHeader, std::char_traits<char>::length(kHeader)))
        return nullptr;
    return std::unique_ptr<ModeJournal>(new ModeJournal(std::move(file)));
}

bool ModeJournal::Record(const std::string& path, int mode, int attributes,
                         const FileIdentity& identity) {
    char octal[16];
    const auto end = std::to_chars(octal, octal + sizeof octal, mode & 07777, 8).ptr;
    const std::string line = std::string(octal, end) + " " + std::to_string(attributes) + " " +
                             std::to_string(identity.device) + " " +
                             std::to_string(identity.inode) + " " + path + "\n";
    return file_ && WriteExact(*file_, line.data(), line.size());
}

bool ModeJournal::Finish() {
    const bool ok = file_ && file_->Sync() && file_->Close();
    file_.reset();
    return ok;
}

void SettleModeJournal(const EngineContext& context, char letter, const std::string& fileId) {
    Platform& platform = *context.platform;
    const std::string note = ModeJournalFile(letter, fileId);
    if (!platform.Exists(note) || platform.GetOwnership(note) != Ownership::Own)
        return;
    const std::string definition = FolderDirectory(letter) + "\\" + fileId + ".FLD";
    const DefinitionKind kind = ReadDefinitionKind(platform, definition);
    if (kind == DefinitionKind::Archive) {
        RemoveModeJournal(context, letter, fileId);
        return;
    }
    if (kind != DefinitionKind::Plain && kind != DefinitionKind::Absent)
        return; // whether the run committed cannot be told: nothing is touched
    std::string text;
    {
        auto file = platform.OpenRead(note);
        const std::int64_t size = file ? file->Size() : -1;
        if (size < 0 || size > kLargestNote)
            return;
        text.resize(static_cast<std::size_t>(size));
        if (size > 0 && !ReadExact(*file, text.data(), text.size()))
            return;
    }
    const std::string_view header = kHeader;
    if (text.size() < header.size() && header.substr(0, text.size()) == text) {
        RemoveModeJournal(context, letter, fileId); // cut short before its first file
        return;
    }
    if (text.rfind(kHeader, 0) != 0)
        return; // not a note of this program: left alone
    // Lines after the header; a line cut short by the kill has no end and is not used.
    for (std::size_t start = std::char_traits<char>::length(kHeader); start < text.size();) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            break;
        Noted noted;
        const bool parsed = ParseLine(std::string_view(text).substr(start, end - start), noted);
        start = end + 1;
        FileIdentity now;
        // Only the very file noted, and only while it still lacks the write permission the run
        // took: a file made since under the same name, or given its mode back, stays as it is.
        if (!parsed || !platform.Identify(noted.path, now) || now.device != noted.device ||
            now.inode != noted.inode)
            continue;
        const int mode = platform.GetMode(noted.path);
        if (mode < 0 || (mode & 0222) != 0)
            continue;
        platform.SetMode(noted.path, noted.mode);
        platform.SetAttributes(noted.path, noted.attributes);
    }
    RemoveModeJournal(context, letter, fileId);
}

void RemoveModeJournal(const EngineContext& context, char letter, const std::string& fileId) {
    Platform& platform = *context.platform;
    const std::string note = ModeJournalFile(letter, fileId);
    if (platform.Exists(note) && platform.DeleteFile(note))
        platform.SyncDirectory(FolderDirectory(letter));
}

} // namespace bs
