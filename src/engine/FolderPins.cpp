// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/FolderPins.h"

#include <algorithm>
#include <sodium.h>

#include "engine/EngineSupport.h"
#include "engine/FolderTrust.h"
#include "engine/Folders.h"
#include "lang/GlobalTexts.h"

namespace bs {

namespace {

// Keeps two records per folder, keyed by FileId, in an INI file beside the settings file: a pin in
// section FolderKeys ("given", or "strong " and a hash of the public key) and the last run
// identity in section FolderRuns. Every reader and writer first derives the file with
// FolderPinsFile and does nothing when the file or the id is empty. A write is skipped when the
// stored text already equals the new one, and writing an empty value is how a record is forgotten.
// RefuseReplacedDefinition ties the pin to encryption: a match passes, an unpinned folder is
// pinned as it is, and a mismatch shows an error and refuses.
constexpr const char* kPinsSection = "FolderKeys";
constexpr const char* kGivenValue = "given";
constexpr const char* kStrongPrefix = "strong ";
constexpr const char* kRunsSection = "FolderRuns";

// An empty result means nothing is remembered: no file, no id, or no entry (the read's default is
// "").
std::string RememberedValue(const EngineContext& context, const std::string& fileId) {
    const std::string file = FolderPinsFile(context);
    if (file.empty() || fileId.empty())
        return {};
    return context.platform->ReadProfileString(file, kPinsSection, fileId, "");
}

} // namespace

std::string FolderPinsFile(const EngineContext& context) {
    const std::string& settings = context.settingsFile;
    // Both separators count. A settings path without any separator gives no pins file, so nothing
    // is remembered or checked.
    const std::size_t slash = settings.find_last_of("/\\");
    if (settings.empty() || slash == std::string::npos)
        return {};
    // The name follows the separator it found. For example, "C:\cfg\bs.ini" gives
    // "C:\cfg\FolderKeys.INI".
    return settings.substr(0, slash + 1) + "FolderKeys.INI";
}

std::string FolderPinValue(const TFolder& folder) {
    return folder.Format == FolderFormat::Given ? kGivenValue
                                                : StrongPinValue(folder.StrongKeys.publicKey);
}

// An unkeyed generic hash of crypto_generichash_BYTES (32) bytes, so the pin is "strong " followed
// by 64 lower-case hex digits.
std::string StrongPinValue(const std::array<std::uint8_t, strong::kKeySize>& key) {
    std::uint8_t hash[crypto_generichash_BYTES];
    crypto_generichash(hash, sizeof hash, key.data(), key.size(), nullptr, 0);
    char hex[2 * sizeof hash + 1];
    sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
    return kStrongPrefix + std::string(hex);
}

PinMatch MatchFolderPin(const EngineContext& context, const TFolder& folder) {
    const std::string remembered = RememberedValue(context, folder.FileId);
    // No entry is a separate outcome from a mismatch: the caller pins such a folder instead of
    // refusing it.
    if (remembered.empty())
        return PinMatch::NoneRemembered;
    return remembered == FolderPinValue(folder) ? PinMatch::Same : PinMatch::Differs;
}

bool RememberFolderPin(const EngineContext& context, const TFolder& folder) {
    const std::string file = FolderPinsFile(context);
    // With no pins file there is nothing to keep, so this counts as success. A folder without
    // FileId returns false.
    if (file.empty() || folder.FileId.empty())
        return file.empty();
    const std::string value = FolderPinValue(folder);
    // Skips the write when the pin is already stored.
    if (RememberedValue(context, folder.FileId) == value)
        return true;
    return context.platform->WriteProfileString(file, kPinsSection, folder.FileId, value);
}

bool ForgetFolderPin(const EngineContext& context, const std::string& fileId) {
    const std::string file = FolderPinsFile(context);
    if (file.empty() || fileId.empty())
        return true;
    bool ok = true;
    // Each section is cleared only when it holds a value. A failed first write still lets the
    // second one run, and the result is false when either write failed.
    if (!RememberedValue(context, fileId).empty())
        ok = context.platform->WriteProfileString(file, kPinsSection, fileId, "");
    if (!RememberedRun(context, fileId).Empty())
        ok = context.platform->WriteProfileString(file, kRunsSection, fileId, "") && ok;
    return ok;
}

std::string RunValue(const strong::RunIdentity& run, unsigned version) {
    char hex[2 * strong::kRunIdSize + 1];
    sodium_bin2hex(hex, sizeof hex, run.id.data(), run.id.size());
    std::string value = std::string(hex) + " " + std::to_string(run.time);
    // The version is appended only from kSignedVersion on, so older runs keep the two-field form
    // that ParseRunValue reads as version 2.
    if (version >= strong::kSignedVersion)
        value += " " + std::to_string(version);
    return value;
}

namespace {

bool LowerHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// A decimal number without sign or leading zero (and not zero), at most max.
bool ParseDecimal(const std::string& text, std::uint64_t max, std::uint64_t& value) {
    // Rejecting a leading '0' also rejects zero itself and padded forms such as "07", so each
    // number has only one text.
    if (text.empty() || text[0] == '0')
        return false;
    value = 0;
    for (const char c : text) {
        // This checks for overflow before multiplying: value * 10 + digit <= max holds exactly
        // when value <= (max - digit) / 10. With max 0xFFFF, "65535" passes and "65536" fails at
        // its last digit.
        if (c < '0' || c > '9' || value > (max - static_cast<std::uint64_t>(c - '0')) / 10)
            return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

} // namespace

bool ParseRunValue(const std::string& text, strong::RunIdentity& run, unsigned* version) {
    constexpr std::size_t kHex = 2 * strong::kRunIdSize;
    // The size check leaves at least one character after the separating space. Only lower-case
    // digits are allowed, matching what sodium_bin2hex writes.
    if (text.size() < kHex + 2 || text[kHex] != ' ' ||
        !std::all_of(text.begin(), text.begin() + kHex, LowerHexDigit))
        return false;
    std::size_t used = 0;
    if (sodium_hex2bin(run.id.data(), run.id.size(), text.data(), kHex, nullptr, &used, nullptr) !=
            0 ||
        used != run.id.size())
        return false;
    // rest holds the time, then optionally " <version>". For example, "1234 3" splits at index 4
    // into time "1234" and version "3". "1234" has no space, so substr(0, npos) takes it whole and
    // number keeps its default of 2.
    const std::string rest = text.substr(kHex + 1);
    const std::size_t space = rest.find(' ');
    std::uint64_t number = 2;
    // A version field must be a plain decimal of at most 0xFFFF and at least kSignedVersion. Extra
    // text or a second space makes ParseDecimal fail.
    if (space != std::string::npos &&
        (!ParseDecimal(rest.substr(space + 1), 0xFFFF, number) || number < strong::kSignedVersion))
        return false;
    if (!ParseDecimal(rest.substr(0, space), UINT64_MAX, run.time))
        return false;
    // version is written only after every part has parsed, so a caller's variable stays untouched
    // on failure.
    if (version != nullptr)
        *version = static_cast<unsigned>(number);
    // An encryption's identity is never zero in either part.
    return std::any_of(run.id.begin(), run.id.end(), [](std::uint8_t b) { return b != 0; });
}

strong::RunIdentity RememberedRun(const EngineContext& context, const std::string& fileId) {
    const std::string file = FolderPinsFile(context);
    if (file.empty() || fileId.empty())
        return {};
    // The same read and parse as RememberedRunVersion, but here the run is the result and the
    // version is dropped.
    const std::string text = context.platform->ReadProfileString(file, kRunsSection, fileId, "");
    strong::RunIdentity run;
    // A value that makes no sense remembers nothing: the file is the user's own, private one.
    return ParseRunValue(text, run) ? run : strong::RunIdentity{};
}

unsigned RememberedRunVersion(const EngineContext& context, const std::string& fileId) {
    const std::string file = FolderPinsFile(context);
    if (file.empty() || fileId.empty())
        return 0;
    const std::string text = context.platform->ReadProfileString(file, kRunsSection, fileId, "");
    strong::RunIdentity run;
    unsigned version = 0;
    // A parse failure gives 0, the same as no entry. A valid value without a version field gives
    // 2.
    return ParseRunValue(text, run, &version) ? version : 0;
}

bool RememberRun(const EngineContext& context, const std::string& fileId,
                 const strong::RunIdentity& run, unsigned version) {
    const std::string file = FolderPinsFile(context);
    if (file.empty() || fileId.empty())
        return true;
    const std::string known = context.platform->ReadProfileString(file, kRunsSection, fileId, "");
    // An empty run stores "" and so erases the entry. Comparing with the stored text avoids
    // rewriting an unchanged value.
    const std::string value = run.Empty() ? std::string() : RunValue(run, version);
    if (known == value)
        return true;
    return context.platform->WriteProfileString(file, kRunsSection, fileId, value);
}

RunAge CompareWithRemembered(const strong::RunIdentity& archives,
                             const strong::RunIdentity& remembered) {
    if (remembered.Empty())
        return RunAge::NoneRemembered;
    if (archives == remembered)
        return RunAge::Same;
    // For example, with remembered time 100, archives of another id at time 150 are Newer. At time
    // 100 or earlier they are Older, and empty archives are always Older.
    return !archives.Empty() && archives.time > remembered.time ? RunAge::Newer : RunAge::Older;
}

bool IsDowngrade(unsigned archivesVersion, unsigned rememberedVersion) {
    // A remembered version below kSignedVersion (0 when nothing is remembered) never counts as a
    // downgrade, whatever the archives' version.
    return rememberedVersion >= strong::kSignedVersion && archivesVersion < rememberedVersion;
}

bool RefuseReplacedDefinition(const EngineContext& context, const TFolder& folder) {
    switch (MatchFolderPin(context, folder)) {
    case PinMatch::Same:
        return false;
    case PinMatch::NoneRemembered:
        // A folder from before anything was remembered: from now on it is. A failed write
        // costs only this protection, not the user's encryption.
        RememberFolderPin(context, folder);
        return false;
    case PinMatch::Differs:
        break;
    }
    // Only a differing pin reaches here.
    const GlobalTexts& texts = Texts();
    ShowError(context, WithSubject(texts.Msg_DefinitionReplaced.Text(), folder.Name),
              texts.Title_FolderChanged.Text());
    return true;
}

} // namespace bs
