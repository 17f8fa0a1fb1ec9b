// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher/strong/PlainPart.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <sodium.h>
#include <unistr.h>

#include "cipher/strong/Bytes.h"
#include "cipher/strong/Sodium.h"

namespace bs::strong {

namespace {

// Rejects text longer than kMaxTextSize, empty text unless allowed, and text that u8_check finds
// is not well-formed UTF-8 (it returns null only for valid input).
bool ValidText(const std::string& text, bool mayBeEmpty) {
    if (text.size() > kMaxTextSize || (!mayBeEmpty && text.empty()))
        return false;
    return u8_check(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) == nullptr;
}

// Appends the bytes of a fixed-size key field. Copied into room made first rather than by a
// vector range insert, which GCC 12 at -O3 takes for a read past the field (-Warray-bounds).
template <std::size_t N>
void AppendField(std::vector<std::uint8_t>& out, const std::array<std::uint8_t, N>& field) {
    const std::size_t at = out.size();
    out.resize(at + N);
    std::memcpy(out.data() + at, field.data(), N);
}

// A two-byte little-endian length, then the raw bytes with no terminator.
void AppendText(std::vector<std::uint8_t>& out, const std::string& text) {
    AppendLE(out, text.size(), 2);
    out.insert(out.end(), text.begin(), text.end());
}

// Unkeyed BLAKE2b (crypto_generichash) over the first count bytes only, so the hash slot at the
// end can already be allocated.
void PlainHash(const std::vector<std::uint8_t>& bytes, std::size_t count, std::uint8_t* hash) {
    crypto_generichash(hash, kHashSize, bytes.data(), count, nullptr, 0);
}

// Appends exactly count bytes from the source to bytes.
Status Take(ByteSource& source, std::vector<std::uint8_t>& bytes, std::size_t count) {
    // The vector grows before the read, so the bytes stay in it for the final hash. An error gives
    // ReadFailed and a short read Damaged, and callers stop at either.
    const std::size_t start = bytes.size();
    bytes.resize(start + count);
    const std::int64_t got = ReadFully(source, bytes.data() + start, count);
    if (got < 0)
        return Status::ReadFailed;
    return static_cast<std::size_t>(got) == count ? Status::Ok : Status::Damaged;
}

Status TakeText(ByteSource& source, std::vector<std::uint8_t>& bytes, std::string& text,
                bool mayBeEmpty) {
    if (Status s = Take(source, bytes, 2); s != Status::Ok)
        return s;
    // The length comes from the two bytes just appended and is checked before the body is read, so
    // a damaged length cannot make it read a block larger than kMaxTextSize.
    const std::size_t length = GetLE(bytes.data() + bytes.size() - 2, 2);
    if (length > kMaxTextSize)
        return Status::Damaged;
    if (Status s = Take(source, bytes, length); s != Status::Ok)
        return s;
    text.assign(reinterpret_cast<const char*>(bytes.data() + bytes.size() - length), length);
    return ValidText(text, mayBeEmpty) ? Status::Ok : Status::Damaged;
}

// One or more ASCII digits, at most kMaxFileIdSize of them.
bool ValidFileId(const std::string& id) {
    return !id.empty() && id.size() <= kMaxFileIdSize &&
           std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ValidDriveLetter(char letter) {
    return letter >= 'A' && letter <= 'Z';
}

// The binding block and the recovery slot; a version-1 file has neither.
Status ReadVersion2Fields(ByteSource& source, PlainPart& part, std::vector<std::uint8_t>& bytes) {
    // The newer fields are reset first, so a version-1 read never keeps values from an earlier
    // read into the same object.
    part.fileId.clear();
    part.driveLetter = 0;
    part.run = {};
    part.hasRecovery = false;
    part.writerPublicKey = {};
    if (part.version < 2)
        return Status::Ok;
    if (Status s = TakeText(source, bytes, part.fileId, false); s != Status::Ok)
        return s;
    if (!ValidFileId(part.fileId))
        return Status::Damaged;
    // One drive-letter byte, the run id, an eight-byte run time and one recovery-flag byte, taken
    // in a single read.
    constexpr std::size_t kBindingTail = 1 + kRunIdSize + 8 + 1;
    if (Status s = Take(source, bytes, kBindingTail); s != Status::Ok)
        return s;
    const std::uint8_t* p = bytes.data() + bytes.size() - kBindingTail;
    part.driveLetter = static_cast<char>(p[0]);
    std::memcpy(part.run.id.data(), p + 1, kRunIdSize);
    part.run.time = GetLE(p + 1 + kRunIdSize, 8);
    const std::uint8_t recovery = p[kBindingTail - 1];
    // The flag must be exactly one of its two values; anything else means damage, not "no slot".
    if (!ValidDriveLetter(part.driveLetter) ||
        (recovery != kRecoveryAbsent && recovery != kRecoveryPresent))
        return Status::Damaged;
    part.hasRecovery = recovery == kRecoveryPresent;
    if (part.hasRecovery) {
        if (Status s = Take(source, bytes, kWrapNonceSize + kWrappedKeySize); s != Status::Ok)
            return s;
        const std::uint8_t* slot = bytes.data() + bytes.size() - kWrapNonceSize - kWrappedKeySize;
        std::memcpy(part.recoveryNonce.data(), slot, kWrapNonceSize);
        std::memcpy(part.recoveryWrappedKey.data(), slot + kWrapNonceSize, kWrappedKeySize);
    }
    // Only version kSignedVersion and later carry a writer public key; earlier ones keep the zero
    // key set above and read as unsigned.
    if (part.version < kSignedVersion)
        return Status::Ok;
    if (Status s = Take(source, bytes, kWriterKeySize); s != Status::Ok)
        return s;
    std::memcpy(part.writerPublicKey.data(), bytes.data() + bytes.size() - kWriterKeySize,
                kWriterKeySize);
    return Status::Ok;
}

} // namespace

// Keeps only the first kWrapAssociatedSize bytes of the serialised part and overwrites the version
// at offset 8 with kWrapAssociatedVersion. The associated data therefore carries that fixed
// version whatever version the part is written as.
std::vector<std::uint8_t> WrapAssociatedData(const PlainPart& part) {
    auto bytes = SerialisePlainPart(part);
    bytes.resize(kWrapAssociatedSize);
    PutLE(bytes.data() + 8, kWrapAssociatedVersion, 2);
    return bytes;
}

// Both must hold: a version that has the field and a writer key with at least one nonzero byte.
bool PlainPart::Signed() const {
    return version >= kSignedVersion && std::any_of(writerPublicKey.begin(), writerPublicKey.end(),
                                                    [](std::uint8_t b) { return b != 0; });
}

RunIdentity NewRunIdentity(std::uint64_t utcSeconds) {
    RunIdentity run;
    randombytes_buf(run.id.data(), run.id.size());
    run.time = utcSeconds == 0 ? 1 : utcSeconds; // an empty identity means "no encryption"
    return run;
}

KdfParameters DefaultKdfParameters() {
    // Two passes over 256 MiB (256 << 20 = 268435456 bytes).
    return {2, std::uint64_t(256) << 20};
}

KdfParameters CheapestKdfParameters() {
    return {crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};
}

bool KdfParametersAcceptable(const KdfParameters& kdf) {
    // Both factors are bounded first, so that their product cannot overflow.
    return kdf.opsLimit >= crypto_pwhash_argon2id_OPSLIMIT_MIN && kdf.opsLimit <= kMaxOpsLimit &&
           kdf.memLimit >= crypto_pwhash_argon2id_MEMLIMIT_MIN && kdf.memLimit <= kMaxMemLimit &&
           kdf.opsLimit * kdf.memLimit <= kMaxKdfWork;
}

bool StartsAsStrong(const std::uint8_t* data, std::size_t count) {
    // A buffer shorter than the magic is never strong.
    return count >= kMagic.size() && std::equal(kMagic.begin(), kMagic.end(), data);
}

bool SerialisablePlainPart(const PlainPart& part) {
    // The same checks that ReadPlainPart applies on the way in, so that a part that passes can be
    // read back.
    return ValidFileId(part.fileId) && ValidDriveLetter(part.driveLetter) &&
           ValidText(part.name, false) && part.directories.size() <= kMaxDirectories &&
           std::all_of(part.directories.begin(), part.directories.end(),
                       [](const std::string& d) { return ValidText(d, false); }) &&
           KdfParametersAcceptable(part.kdf);
}

// Layout: magic, version at offset 8, two reserved bytes, KDF id and limits, the four key fields,
// name, directory count and names; from version 2 the binding block and optional recovery slot,
// from kSignedVersion the writer key; last, a hash over everything before it.
std::vector<std::uint8_t> SerialisePlainPart(const PlainPart& part, std::uint16_t version) {
    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    AppendLE(out, version, 2);
    // Reserved; ReadPlainPart calls any nonzero value Damaged.
    AppendLE(out, 0, 2);
    AppendLE(out, kKdfArgon2id13, 4);
    AppendLE(out, part.kdf.opsLimit, 8);
    AppendLE(out, part.kdf.memLimit, 8);
    AppendField(out, part.salt);
    AppendField(out, part.publicKey);
    AppendField(out, part.wrapNonce);
    AppendField(out, part.wrappedKey);
    AppendText(out, part.name);
    AppendLE(out, part.directories.size(), 2);
    for (const auto& directory : part.directories)
        AppendText(out, directory);
    if (version >= 2) {
        AppendText(out, part.fileId);
        out.push_back(static_cast<std::uint8_t>(part.driveLetter));
        AppendField(out, part.run.id);
        AppendLE(out, part.run.time, 8);
        out.push_back(part.hasRecovery ? kRecoveryPresent : kRecoveryAbsent);
        if (part.hasRecovery) {
            AppendField(out, part.recoveryNonce);
            AppendField(out, part.recoveryWrappedKey);
        }
    }
    if (version >= kSignedVersion)
        AppendField(out, part.writerPublicKey);
    const std::size_t hashed = out.size();
    out.resize(hashed + kHashSize);
    PlainHash(out, hashed, out.data() + hashed);
    return out;
}

// bytes gets every byte read, in order, so the closing hash is checked over exactly those bytes
// and the caller keeps the plain part as stored.
Status ReadPlainPart(ByteSource& source, PlainPart& part, std::vector<std::uint8_t>& bytes) {
    if (!SodiumReady())
        return Status::CryptoUnavailable;
    bytes.clear();
    if (Status s = Take(source, bytes, kFixedSize); s != Status::Ok)
        return StartsAsStrong(bytes.data(), bytes.size()) ? s : Status::NotStrong;
    const std::uint8_t* p = bytes.data();
    if (!StartsAsStrong(p, bytes.size()))
        return Status::NotStrong;
    const std::uint64_t version = GetLE(p + 8, 2);
    // A later version may lay out everything after the magic differently: nothing more of it
    // is read, and it is no damage.
    if (version > kVersion)
        return Status::NewerVersion;
    // An older version or another KDF is Unsupported rather than Damaged.
    if (version < kFirstVersion || GetLE(p + kOffsetKdf, 4) != kKdfArgon2id13)
        return Status::Unsupported;
    part.version = static_cast<std::uint16_t>(version);
    if (GetLE(p + 10, 2) != 0)
        return Status::Damaged;
    // After the four-byte KDF id: opsLimit at kOffsetKdf+4, memLimit at kOffsetKdf+12.
    part.kdf = {GetLE(p + kOffsetKdf + 4, 8), GetLE(p + kOffsetKdf + 12, 8)};
    if (!KdfParametersAcceptable(part.kdf))
        return Status::Damaged;
    std::memcpy(part.salt.data(), p + kOffsetSalt, kSaltSize);
    std::memcpy(part.publicKey.data(), p + kOffsetPublicKey, kKeySize);
    std::memcpy(part.wrapNonce.data(), p + kOffsetWrapNonce, kWrapNonceSize);
    std::memcpy(part.wrappedKey.data(), p + kOffsetWrappedKey, kWrappedKeySize);

    if (Status s = TakeText(source, bytes, part.name, false); s != Status::Ok)
        return s;
    if (Status s = Take(source, bytes, 2); s != Status::Ok)
        return s;
    // The count is bounded before the vector is sized by it.
    const std::size_t count = GetLE(bytes.data() + bytes.size() - 2, 2);
    if (count > kMaxDirectories)
        return Status::Damaged;
    part.directories.assign(count, std::string());
    for (auto& directory : part.directories)
        if (Status s = TakeText(source, bytes, directory, false); s != Status::Ok)
            return s;
    if (Status s = ReadVersion2Fields(source, part, bytes); s != Status::Ok)
        return s;

    // Everything read so far, including the newer fields, is covered by the hash.
    const std::size_t hashed = bytes.size();
    if (Status s = Take(source, bytes, kHashSize); s != Status::Ok)
        return s;
    std::uint8_t hash[kHashSize];
    PlainHash(bytes, hashed, hash);
    // Constant-time comparison; a mismatch anywhere in the read bytes makes the whole part
    // Damaged.
    if (sodium_memcmp(hash, bytes.data() + hashed, kHashSize) != 0)
        return Status::Damaged;
    return Status::Ok;
}

} // namespace bs::strong
