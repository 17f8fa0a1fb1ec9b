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

void AppendText(std::vector<std::uint8_t>& out, const std::string& text) {
    AppendLE(out, text.size(), 2);
    out.insert(out.end(), text.begin(), text.end());
}

void PlainHash(const std::vector<std::uint8_t>& bytes, std::size_t count, std::uint8_t* hash) {
    crypto_generichash(hash, kHashSize, bytes.data(), count, nullptr, 0);
}

// Appends exactly count bytes from the source to bytes.
Status Take(ByteSource& source, std::vector<std::uint8_t>& bytes, std::size_t count) {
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
    const std::size_t length = GetLE(bytes.data() + bytes.size() - 2, 2);
    if (length > kMaxTextSize)
        return Status::Damaged;
    if (Status s = Take(source, bytes, length); s != Status::Ok)
        return s;
    text.assign(reinterpret_cast<const char*>(bytes.data() + bytes.size() - length), length);
    return ValidText(text, mayBeEmpty) ? Status::Ok : Status::Damaged;
}

} // namespace

KdfParameters DefaultKdfParameters() {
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
    return count >= kMagic.size() && std::equal(kMagic.begin(), kMagic.end(), data);
}

bool SerialisablePlainPart(const PlainPart& part) {
    return ValidText(part.name, false) && part.directories.size() <= kMaxDirectories &&
           std::all_of(part.directories.begin(), part.directories.end(),
                       [](const std::string& d) { return ValidText(d, false); }) &&
           KdfParametersAcceptable(part.kdf);
}

std::vector<std::uint8_t> SerialisePlainPart(const PlainPart& part) {
    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    AppendLE(out, kVersion, 2);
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
    const std::size_t hashed = out.size();
    out.resize(hashed + kHashSize);
    PlainHash(out, hashed, out.data() + hashed);
    return out;
}

Status ReadPlainPart(ByteSource& source, PlainPart& part, std::vector<std::uint8_t>& bytes) {
    if (!SodiumReady())
        return Status::CryptoUnavailable;
    bytes.clear();
    if (Status s = Take(source, bytes, kFixedSize); s != Status::Ok)
        return StartsAsStrong(bytes.data(), bytes.size()) ? s : Status::NotStrong;
    const std::uint8_t* p = bytes.data();
    if (!StartsAsStrong(p, bytes.size()))
        return Status::NotStrong;
    if (GetLE(p + 8, 2) != kVersion || GetLE(p + kOffsetKdf, 4) != kKdfArgon2id13)
        return Status::Unsupported;
    if (GetLE(p + 10, 2) != 0)
        return Status::Damaged;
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
    const std::size_t count = GetLE(bytes.data() + bytes.size() - 2, 2);
    if (count > kMaxDirectories)
        return Status::Damaged;
    part.directories.assign(count, std::string());
    for (auto& directory : part.directories)
        if (Status s = TakeText(source, bytes, directory, false); s != Status::Ok)
            return s;

    const std::size_t hashed = bytes.size();
    if (Status s = Take(source, bytes, kHashSize); s != Status::Ok)
        return s;
    std::uint8_t hash[kHashSize];
    PlainHash(bytes, hashed, hash);
    if (sodium_memcmp(hash, bytes.data() + hashed, kHashSize) != 0)
        return Status::Damaged;
    return Status::Ok;
}

} // namespace bs::strong
