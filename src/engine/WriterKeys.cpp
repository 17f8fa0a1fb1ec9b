// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/WriterKeys.h"

#include <sodium.h>

#include "common/SecureZero.h"
#include "engine/FolderPins.h"
#include "engine/Folders.h"

namespace bs {

namespace {

// The INI section that holds one line per folder, keyed by its FileId.
constexpr const char* kSection = "WriterKeys";
// Hex characters in one key: a stored value is two such fields joined by one space, so its length
// must be 2 * kHexKey + 1, with the space at index kHexKey.
constexpr std::size_t kHexKey = 2 * strong::kKeySize;

// The buffer includes room for the NUL that sodium_bin2hex writes, and pop_back drops it; the
// digits come out in lower case, as the stored format requires.
std::string LowerHex(const std::uint8_t* bytes, std::size_t count) {
    std::string hex(2 * count + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, count);
    hex.pop_back();
    return hex;
}

// sodium_hex2bin also takes upper-case digits, so the loop first allows only lower case, which is
// how KeepWriterKey writes them. The caller must make sure text holds at + 2 * count characters.
// The call must decode exactly count bytes.
bool ParseHex(const std::string& text, std::size_t at, std::uint8_t* out, std::size_t count) {
    for (std::size_t i = at; i < at + 2 * count; ++i)
        if (!((text[i] >= '0' && text[i] <= '9') || (text[i] >= 'a' && text[i] <= 'f')))
            return false;
    std::size_t used = 0;
    return sodium_hex2bin(out, count, text.data() + at, 2 * count, nullptr, &used, nullptr) == 0 &&
           used == count;
}

} // namespace

// Takes the pins file's directory, up to and including its last '/' or '\\'; with no separator,
// npos + 1 is 0 and only the bare name remains.
std::string WriterKeysFile(const EngineContext& context) {
    const std::string pins = FolderPinsFile(context);
    if (pins.empty())
        return {};
    return pins.substr(0, pins.find_last_of("/\\") + 1) + "WriterKeys.INI";
}

std::optional<strong::WriterKey> KeptWriterKey(const EngineContext& context,
                                               const TFolder& folder) {
    const std::string file = WriterKeysFile(context);
    if (file.empty() || folder.FileId.empty() || folder.Format != FolderFormat::Strong)
        return std::nullopt;
    std::string text = context.platform->ReadProfileString(file, kSection, folder.FileId, "");
    std::array<std::uint8_t, strong::kKeySize> folderKey{};
    strong::WriterSeed seed;
    // The length test runs first, so ParseHex never reads past the end of a short or empty value.
    const bool parsed = text.size() == 2 * kHexKey + 1 && text[kHexKey] == ' ' &&
                        ParseHex(text, 0, folderKey.data(), folderKey.size()) &&
                        ParseHex(text, kHexKey + 1, seed.data(), seed.size());
    // text held the seed in hex, so it is wiped whichever way parsing went.
    SecureClear(text);
    // A different stored public key means the seed was kept for an older key pair of this folder.
    if (!parsed || folderKey != folder.StrongKeys.publicKey)
        return std::nullopt;
    strong::WriterKey key = strong::WriterKey::FromSeed(seed);
    // A definition that names a writer key names the folder's own (the decryption derived it):
    // a key kept here that is not that one is not used.
    if (!strong::IsNoWriterKey(folder.StrongKeys.writerPublicKey) &&
        key.PublicKey() != folder.StrongKeys.writerPublicKey)
        return std::nullopt;
    return key;
}

bool KeepWriterKey(const EngineContext& context, const std::string& fileId,
                   const std::array<std::uint8_t, strong::kKeySize>& folderPublicKey,
                   const strong::WriterKey& key) {
    const std::string file = WriterKeysFile(context);
    if (file.empty() || fileId.empty())
        return true;
    std::string value = LowerHex(folderPublicKey.data(), folderPublicKey.size()) + " " +
                        LowerHex(key.Seed().data(), key.Seed().size());
    // An identical stored value skips the write, so that case succeeds even if the file could not
    // be written.
    std::string known = context.platform->ReadProfileString(file, kSection, fileId, "");
    const bool ok =
        known == value || context.platform->WriteProfileString(file, kSection, fileId, value);
    SecureClear(value);
    SecureClear(known);
    return ok;
}

// Forgetting writes an empty value; an absent or already empty line needs no write and counts as
// success.
bool ForgetWriterKey(const EngineContext& context, const std::string& fileId) {
    const std::string file = WriterKeysFile(context);
    if (file.empty() || fileId.empty() ||
        context.platform->ReadProfileString(file, kSection, fileId, "").empty())
        return true;
    return context.platform->WriteProfileString(file, kSection, fileId, "");
}

} // namespace bs
