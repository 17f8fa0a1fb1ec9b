// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/WipeList.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "common/LittleEndian.h"
#include "common/ShortString.h"
#include "engine/DirectoryBlocks.h"
#include "engine/EngineSupport.h"
#include "engine/Folders.h"

namespace bs {

namespace {

// Layout: header of magic, version (int32 at 4), directory count (int32 at 8), and in the tagged
// version the tag (int32 at 12); then one 256-byte short string per directory; a file count; the
// file records; the file count again.
constexpr std::uint8_t kMagic[4] = {'B', 'S', 'W', 'L'};
constexpr std::size_t kHeaderSize = 12;         // magic, version, directory count
constexpr std::size_t kTaggedHeader = 16;       // and, from version 2, the tag
constexpr std::uint32_t kTagLimit = 1000000000; // nine decimal digits
constexpr std::size_t kPathBlock = 256;
// Record: path block 0..255, identity flag at 256, attributes at 260, mode at 264, then six 8-byte
// identity fields from 272 to 319; bytes 268..271 stay zero.
constexpr std::size_t kRecordSize = 320;
constexpr std::int32_t kHasIdentity = 1;
// No folder has more directories on one drive than fit in a directory list.
constexpr std::int64_t kMaxDirectories = 65536;

// A listed path lies below one of the listed directories, with no empty, "." or ".." part and
// no "/" (which the platform takes for a separator too).
bool InsideDirectories(const std::string& path, const std::vector<std::string>& directories) {
    // A '/' anywhere rejects the path before any directory is tried.
    if (path.find('/') != std::string::npos)
        return false;
    for (const std::string& dir : directories) {
        // The path must be longer than the directory plus its separator and continue it with a
        // backslash: "C:\AB\x" is not below "C:\A".
        if (path.size() <= dir.size() + 1 || path.compare(0, dir.size(), dir) != 0 ||
            path[dir.size()] != '\\')
            continue;
        // Walks each part after the directory; start may equal the size, so a trailing backslash
        // yields an empty last part and is rejected, as is "C:\A\x\..\y" at its ".." part.
        for (std::size_t start = dir.size() + 1; start <= path.size();) {
            const std::size_t end = std::min(path.find('\\', start), path.size());
            const std::string part = path.substr(start, end - start);
            if (part.empty() || part == "." || part == "..")
                return false;
            start = end + 1;
        }
        // The first directory that prefixes the path decides; later directories are not tried.
        return true;
    }
    return false;
}

} // namespace

std::string WipeListFile(char letter, const std::string& fileId) {
    return FolderDirectory(letter) + "\\" + fileId + ".WIP";
}

std::string RemnantPath(const std::string& path, const std::string& fileId, std::size_t index,
                        const std::string& tag) {
    // Keeps the directory with its backslash and puts ".<FileId>.<tag>.<index>" there, dropping
    // the tag part when the tag is empty; for a path without a backslash rfind gives npos and npos
    // + 1 wraps to 0, so no directory is kept.
    return path.substr(0, path.rfind('\\') + 1) + "." + fileId + "." +
           (tag.empty() ? "" : tag + ".") + std::to_string(index);
}

bool WriteWipeList(const EngineContext& context, char letter, const std::string& fileId,
                   const WipeList& list) {
    std::uint32_t tag = 0;
    const bool tagged = !list.tag.empty();
    if (tagged) {
        // A tag is accepted only as exactly nine decimal digits below kTagLimit; "000000042"
        // parses to 42, and the size check keeps its leading zeros from being lost.
        const auto [end, error] =
            std::from_chars(list.tag.data(), list.tag.data() + list.tag.size(), tag);
        if (error != std::errc() || end != list.tag.data() + list.tag.size() || tag >= kTagLimit ||
            list.tag.size() != 9)
            return false;
    }
    const std::size_t header = tagged ? kTaggedHeader : kHeaderSize;
    // Zero-filled, so an entry without identity leaves its identity fields zero.
    std::vector<std::uint8_t> bytes(
        header + list.directories.size() * kPathBlock + 4 + list.files.size() * kRecordSize + 4, 0);
    std::uint8_t* p = bytes.data();
    std::memcpy(p, kMagic, sizeof kMagic);
    // An untagged list is written as version 1, the layout without a tag field.
    PutInt32LE(p + 4, tagged ? kWipeListVersion : 1);
    PutInt32LE(p + 8, static_cast<std::int32_t>(list.directories.size()));
    if (tagged)
        PutInt32LE(p + 12, static_cast<std::int32_t>(tag));
    p += header;
    for (const std::string& dir : list.directories) {
        PutShortString(p, kPathBlock, dir);
        p += kPathBlock;
    }
    const auto count = static_cast<std::int32_t>(list.files.size());
    // The file count is written before the records and again after them, so a reader can tell a
    // list that ends early.
    PutInt32LE(p, count);
    p += 4;
    for (const WipeEntry& entry : list.files) {
        PutShortString(p, kPathBlock, entry.path);
        PutInt32LE(p + 256, entry.identity ? kHasIdentity : 0);
        PutInt32LE(p + 260, entry.attributes);
        PutInt32LE(p + 264, entry.mode);
        if (entry.identity) {
            const FileIdentity& id = *entry.identity;
            PutUInt64LE(p + 272, id.device);
            PutUInt64LE(p + 280, id.inode);
            PutUInt64LE(p + 288, static_cast<std::uint64_t>(id.size));
            PutUInt64LE(p + 296, static_cast<std::uint64_t>(id.modifiedNs));
            PutUInt64LE(p + 304, static_cast<std::uint64_t>(id.changedNs));
            PutUInt64LE(p + 312, id.links);
        }
        p += kRecordSize;
    }
    PutInt32LE(p, count);

    Platform& platform = *context.platform;
    // The list is created private, written, synced, closed, and then its directory is synced; any
    // failing step makes the call return false.
    auto file = platform.Create(WipeListFile(letter, fileId), kModePrivate);
    return file && WriteExact(*file, bytes.data(), bytes.size()) && file->Sync() && file->Close() &&
           platform.SyncDirectory(FolderDirectory(letter));
}

bool ReadWipeList(Platform& platform, char letter, const std::string& fileId, WipeList& out) {
    // Reset first; on false, out may still hold what was read before the failure.
    out = {};
    auto file = platform.OpenRead(WipeListFile(letter, fileId));
    if (!file)
        return false;
    const std::int64_t size = file->Size();
    std::uint8_t header[kTaggedHeader];
    // At least the untagged header plus the two counts, 20 bytes, before anything is read.
    if (size < std::int64_t(kHeaderSize + 8) || !ReadExact(*file, header, kHeaderSize) ||
        std::memcmp(header, kMagic, sizeof kMagic) != 0)
        return false;
    const std::int32_t version = GetInt32LE(header + 4);
    if (version != 1 && version != kWipeListVersion)
        return false;
    const std::size_t headerSize = version == 1 ? kHeaderSize : kTaggedHeader;
    // Only the tagged version reads the four more bytes that hold the tag.
    if (version != 1) {
        if (size < std::int64_t(kTaggedHeader + 8) ||
            !ReadExact(*file, header + kHeaderSize, kTaggedHeader - kHeaderSize))
            return false;
        const auto tag = static_cast<std::uint32_t>(GetInt32LE(header + 12));
        if (tag >= kTagLimit)
            return false;
        const std::string digits = std::to_string(tag);
        // Padded back to nine digits, 42 becoming "000000042", the form the writer requires.
        out.tag = std::string(9 - digits.size(), '0') + digits;
    }
    const std::int64_t directories = GetInt32LE(header + 8);
    // The directory count is checked against its bound and the file size before any block is read.
    if (directories < 0 || directories > kMaxDirectories ||
        directories * std::int64_t(kPathBlock) > size)
        return false;
    std::vector<std::uint8_t> block(kRecordSize);
    for (std::int64_t i = 0; i < directories; ++i) {
        if (!ReadExact(*file, block.data(), kPathBlock))
            return false;
        std::string dir = GetShortString(block.data(), kPathBlock);
        // Each directory must pass IsValidDirectoryBlock for this drive letter, or the whole list
        // is refused.
        if (!IsValidDirectoryBlock(letter, dir))
            return false;
        out.directories.push_back(std::move(dir));
    }
    std::uint8_t number[4];
    if (!ReadExact(*file, number, 4))
        return false;
    const std::int64_t count = GetInt32LE(number);
    // The size must add up exactly: a list cut short was never promised by a commit.
    if (count < 0 || size != std::int64_t(headerSize) + directories * std::int64_t(kPathBlock) + 4 +
                                 count * std::int64_t(kRecordSize) + 4)
        return false;
    for (std::int64_t i = 0; i < count; ++i) {
        if (!ReadExact(*file, block.data(), kRecordSize))
            return false;
        const std::uint8_t* p = block.data();
        WipeEntry entry;
        entry.path = GetShortString(p, kPathBlock);
        // Every listed file must start with the drive letter and lie below one of the list's own
        // directories.
        if (entry.path.empty() || entry.path[0] != letter ||
            !InsideDirectories(entry.path, out.directories))
            return false;
        entry.attributes = GetInt32LE(p + 260);
        entry.mode = GetInt32LE(p + 264);
        // Identity fields are read only when the flag bit is set; otherwise entry.identity stays
        // empty.
        if (GetInt32LE(p + 256) & kHasIdentity) {
            FileIdentity id;
            id.device = GetUInt64LE(p + 272);
            id.inode = GetUInt64LE(p + 280);
            id.size = static_cast<std::int64_t>(GetUInt64LE(p + 288));
            id.modifiedNs = static_cast<std::int64_t>(GetUInt64LE(p + 296));
            id.changedNs = static_cast<std::int64_t>(GetUInt64LE(p + 304));
            id.links = GetUInt64LE(p + 312);
            entry.identity = id;
        }
        out.files.push_back(std::move(entry));
    }
    // The trailing count must match the leading one for the list to be accepted.
    return ReadExact(*file, number, 4) && GetInt32LE(number) == count;
}

void RemoveWipeList(const EngineContext& context, char letter, const std::string& fileId) {
    Platform& platform = *context.platform;
    const std::string path = WipeListFile(letter, fileId);
    // Deleting is attempted only when the list exists, and its result is not checked.
    if (platform.Exists(path))
        platform.DeleteFile(path);
}

} // namespace bs
