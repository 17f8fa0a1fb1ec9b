// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher/strong/SecretStream.h"

#include <algorithm>
#include <cstring>

namespace bs::strong {

namespace {

constexpr unsigned char kTagMessage = crypto_secretstream_xchacha20poly1305_TAG_MESSAGE;
constexpr unsigned char kTagFinal = crypto_secretstream_xchacha20poly1305_TAG_FINAL;

// These asserts tie the format's sizes to libsodium's, so a build in which they differ fails to
// compile instead of writing another layout.
static_assert(kStreamHeaderSize == crypto_secretstream_xchacha20poly1305_HEADERBYTES);
static_assert(kChunkTagSize == crypto_secretstream_xchacha20poly1305_ABYTES);
static_assert(kSealedKeySize == kKeySize + crypto_box_SEALBYTES);
static_assert(kKeySize == crypto_secretstream_xchacha20poly1305_KEYBYTES);

} // namespace

// plain_ may still hold archive bytes and state_ holds the stream's key, so both are wiped.
// sealed_ holds only ciphertext.
SealedStreamWriter::~SealedStreamWriter() {
    WipeBytes(&state_, sizeof state_);
    if (!plain_.empty())
        WipeBytes(plain_.data(), plain_.size());
}

Status SealedStreamWriter::Begin(ByteSink& sink,
                                 const std::array<std::uint8_t, kKeySize>& publicKey,
                                 const std::vector<std::uint8_t>& plainPart) {
    if (!SodiumReady())
        return Status::CryptoUnavailable;
    sink_ = &sink;
    // A fresh run key for each file; only the holder of the folder's secret key can open the
    // sealed copy.
    SecretKey runKey;
    crypto_secretstream_xchacha20poly1305_keygen(runKey.data());
    // 80 bytes of sealed run key (ephemeral public key, MAC and key), then the 24-byte stream
    // header: 104 bytes in all.
    std::uint8_t lead[kSealedKeySize + kStreamHeaderSize];
    if (crypto_box_seal(lead, runKey.data(), runKey.size(), publicKey.data()) != 0)
        return Status::Damaged; // the public key is not a usable X25519 key
    crypto_secretstream_xchacha20poly1305_init_push(&state_, lead + kSealedKeySize, runKey.data());
    if (!sink_->Write(lead, sizeof lead))
        return Status::WriteFailed;
    // The first chunk's associated data is the plain part plus the lead, so changing any byte
    // before the first chunk makes that chunk fail authentication. head_ keeps a copy because
    // associated_ is emptied once that chunk is pushed.
    associated_ = plainPart;
    associated_.insert(associated_.end(), lead, lead + sizeof lead);
    head_ = associated_;
    plain_.resize(kChunkSize);
    sealed_.resize(kSealedChunkSize);
    filled_ = 0;
    return Status::Ok;
}

Status SealedStreamWriter::Push(unsigned char tag) {
    unsigned long long sealedLength = 0;
    crypto_secretstream_xchacha20poly1305_push(&state_, sealed_.data(), &sealedLength,
                                               plain_.data(), filled_, associated_.data(),
                                               associated_.size(), tag);
    // Later chunks carry no associated data; they are chained through the stream state.
    associated_.clear();
    filled_ = 0;
    return sink_->Write(sealed_.data(), static_cast<std::size_t>(sealedLength))
               ? Status::Ok
               : Status::WriteFailed;
}

// Example: writing exactly 65536 bytes and then calling Finish yields one full chunk tagged final.
// A 65537th byte would first push the full chunk as a message.
Status SealedStreamWriter::Write(const std::uint8_t* data, std::size_t count) {
    while (count > 0) {
        // A full chunk goes out only once more bytes follow, so the last one can be final.
        if (filled_ == kChunkSize)
            if (Status s = Push(kTagMessage); s != Status::Ok)
                return s;
        const std::size_t take = std::min(count, kChunkSize - filled_);
        std::memcpy(plain_.data() + filled_, data, take);
        filled_ += take;
        data += take;
        count -= take;
    }
    return Status::Ok;
}

// With nothing buffered, the final chunk holds no plain bytes and is kChunkTagSize bytes long;
// this is how an empty archive ends.
Status SealedStreamWriter::Finish() {
    return Push(kTagFinal);
}

SealedStreamReader::~SealedStreamReader() {
    WipeBytes(&state_, sizeof state_);
    if (!plain_.empty())
        WipeBytes(plain_.data(), plain_.size());
}

Status SealedStreamReader::Begin(ByteSource& source, const PlainPart& part, const SecretKey& secret,
                                 const std::vector<std::uint8_t>& plainPart) {
    if (!SodiumReady())
        return Status::CryptoUnavailable;
    source_ = &source;
    std::uint8_t lead[kSealedKeySize + kStreamHeaderSize];
    // ReadFully returns a short count when the source ends, so a file shorter than the lead is
    // reported as damage, not as a read error.
    const std::int64_t got = ReadFully(source, lead, sizeof lead);
    if (got < 0)
        return Status::ReadFailed;
    if (static_cast<std::size_t>(got) != sizeof lead)
        return Status::Damaged;
    SecretKey runKey;
    // Opening fails when the secret key does not belong to the public key, or when the sealed
    // bytes were altered.
    if (crypto_box_seal_open(runKey.data(), lead, kSealedKeySize, part.publicKey.data(),
                             secret.data()) != 0)
        return Status::Damaged;
    if (crypto_secretstream_xchacha20poly1305_init_pull(&state_, lead + kSealedKeySize,
                                                        runKey.data()) != 0)
        return Status::Damaged;
    // Built exactly as the writer builds it, so the first chunk authenticates the same bytes.
    associated_ = plainPart;
    associated_.insert(associated_.end(), lead, lead + sizeof lead);
    head_ = associated_;
    // An empty plain_ with position_ 0 makes the first Read pull a chunk.
    plain_.clear();
    sealed_.resize(kSealedChunkSize);
    position_ = 0;
    final_ = false;
    return Status::Ok;
}

Status SealedStreamReader::NextChunk() {
    // Every chunk except the last fills kSealedChunkSize bytes, so this read takes exactly one
    // chunk. A shorter result is the last chunk or a cut-off file.
    const std::int64_t got = ReadFully(*source_, sealed_.data(), kSealedChunkSize);
    if (got < 0)
        return Status::ReadFailed;
    if (static_cast<std::size_t>(got) < kChunkTagSize)
        return Status::Damaged; // cut off after a chunk that was not the final one
    plain_.resize(kChunkSize);
    unsigned long long plainLength = 0;
    unsigned char tag = 0;
    if (crypto_secretstream_xchacha20poly1305_pull(
            &state_, plain_.data(), &plainLength, &tag, sealed_.data(),
            static_cast<unsigned long long>(got), associated_.data(), associated_.size()) != 0)
        return Status::Damaged;
    associated_.clear();
    plain_.resize(static_cast<std::size_t>(plainLength));
    position_ = 0;
    // Only a full chunk tagged as a message lets reading go on. A full chunk tagged final, as the
    // writer makes when the archive is a multiple of kChunkSize, falls through to the final
    // checks.
    const bool full = static_cast<std::size_t>(got) == kSealedChunkSize;
    if (tag == kTagMessage && full)
        return Status::Ok;
    if (tag != kTagFinal)
        return Status::Damaged; // a short chunk must be the final one
    final_ = true;
    std::uint8_t extra = 0;
    // Reading one more byte decides whether the file ends exactly after the final chunk.
    const std::int64_t more = source_->Read(&extra, 1);
    if (more < 0)
        return Status::ReadFailed;
    return more == 0 ? Status::Ok : Status::Damaged; // nothing may follow the final chunk
}

Status SealedStreamReader::Read(std::uint8_t* out, std::size_t count, std::size_t& got) {
    got = 0;
    // Until Begin has run there is no source to read from.
    if (source_ == nullptr)
        return Status::Damaged;
    while (got < count) {
        // A final chunk may hold no bytes; the loop then finds position_ at the end again, sees
        // final_ and stops.
        if (position_ == plain_.size()) {
            if (final_)
                break;
            if (Status s = NextChunk(); s != Status::Ok)
                return s;
            continue;
        }
        const std::size_t take = std::min(count - got, plain_.size() - position_);
        std::memcpy(out + got, plain_.data() + position_, take);
        position_ += take;
        got += take;
    }
    return Status::Ok;
}

} // namespace bs::strong
