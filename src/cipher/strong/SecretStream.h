// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The encrypted part of a strong definition file: a fresh run key sealed to the folder's
// public key, then the archive as an XChaCha20-Poly1305 secret stream in chunks of
// kChunkSize plain bytes, the last one tagged final. The first chunk authenticates every byte
// before it, so the plain part cannot be changed without the stream failing.
#include <array>
#include <cstdint>
#include <sodium.h>
#include <vector>

#include "cipher/strong/ByteStreams.h"
#include "cipher/strong/KeySchedule.h"

namespace bs::strong {

class SealedStreamWriter {
public:
    ~SealedStreamWriter();
    // plainPart: the definition file's plain part, already written to the sink.
    Status Begin(ByteSink& sink, const std::array<std::uint8_t, kKeySize>& publicKey,
                 const std::vector<std::uint8_t>& plainPart);
    Status Write(const std::uint8_t* data, std::size_t count);
    Status Finish(); // seals the buffered bytes as the final chunk
    // Every byte of the file before the first chunk: the plain part, the sealed run key and
    // the stream header (the first chunk's associated data).
    const std::vector<std::uint8_t>& Head() const { return head_; }

private:
    Status Push(unsigned char tag);

    ByteSink* sink_ = nullptr;
    crypto_secretstream_xchacha20poly1305_state state_{};
    std::vector<std::uint8_t> associated_; // for the first chunk only
    std::vector<std::uint8_t> head_;
    std::vector<std::uint8_t> plain_;
    std::vector<std::uint8_t> sealed_;
    std::size_t filled_ = 0;
};

class SealedStreamReader {
public:
    ~SealedStreamReader();
    // The source stands right after the plain part (whose bytes are plainPart).
    Status Begin(ByteSource& source, const PlainPart& part, const SecretKey& secret,
                 const std::vector<std::uint8_t>& plainPart);
    // Up to count plain bytes into out; got is 0 only at the end of the stream. Every byte
    // handed out belongs to a chunk that passed authentication, but only AtEnd() after a read
    // of 0 bytes proves that the stream is complete.
    Status Read(std::uint8_t* out, std::size_t count, std::size_t& got);
    bool AtEnd() const { return final_ && position_ == plain_.size(); }
    // Every byte of the file before the first chunk, as for the writer.
    const std::vector<std::uint8_t>& Head() const { return head_; }

private:
    Status NextChunk();

    ByteSource* source_ = nullptr;
    crypto_secretstream_xchacha20poly1305_state state_{};
    std::vector<std::uint8_t> associated_;
    std::vector<std::uint8_t> head_;
    std::vector<std::uint8_t> plain_;
    std::vector<std::uint8_t> sealed_;
    std::size_t position_ = 0;
    bool final_ = false;
};

} // namespace bs::strong
