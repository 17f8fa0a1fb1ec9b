// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sizes and limits of the strong folder format (docs/format.md describes the layout).
#include <array>
#include <cstddef>
#include <cstdint>

namespace bs::strong {

// The first bytes of every strong definition file. A definition file in the given format
// cannot start like this: its name block's padding after a zero length byte is zero.
inline constexpr std::array<std::uint8_t, 8> kMagic = {0x00, 'S', 'T', 'R', 'O', 'N', 'G', 0x1A};
// Writers write version 3; readers read versions 1 to 3. Version 2 adds the binding block
// (FileId, drive, run identity) and the recovery slot after the directories; version 3 the
// writer's public key, and a signature after the archive's end record when it is not zero.
inline constexpr std::uint16_t kVersion = 3;
inline constexpr std::uint16_t kSignedVersion = 3;
inline constexpr std::uint16_t kFirstVersion = 1;
inline constexpr std::uint32_t kKdfArgon2id13 = 2;

inline constexpr std::size_t kSaltSize = 16;
inline constexpr std::size_t kKeySize = 32; // X25519 keys, the wrapping key, the run key
inline constexpr std::size_t kWrapNonceSize = 24;
inline constexpr std::size_t kWrappedKeySize = kKeySize + 16;
inline constexpr std::size_t kSealedKeySize = kKeySize + 48; // ephemeral key + MAC
inline constexpr std::size_t kStreamHeaderSize = 24;
inline constexpr std::size_t kChunkTagSize = 17; // Poly1305 tag + the encrypted tag byte
inline constexpr std::size_t kHashSize = 32;
inline constexpr std::size_t kRunIdSize = 16;
inline constexpr std::size_t kMaxFileIdSize = 16;  // the FileId: ASCII digits
inline constexpr std::size_t kWriterKeySize = 32;  // Ed25519 public key and seed
inline constexpr std::size_t kSignatureSize = 64;  // Ed25519 signature
inline constexpr std::size_t kSignedHashSize = 64; // BLAKE2b-512 of what a signature covers

// Fixed part of the plain part: magic, version, reserved, KDF id, limits, salt, public key,
// wrap nonce, wrapped secret key.
inline constexpr std::size_t kOffsetKdf = 12;
inline constexpr std::size_t kOffsetSalt = 32;
inline constexpr std::size_t kOffsetPublicKey = 48;
inline constexpr std::size_t kOffsetWrapNonce = 80;
inline constexpr std::size_t kOffsetWrappedKey = 104;
inline constexpr std::size_t kFixedSize = 152;
inline constexpr std::size_t kWrapAssociatedSize = kOffsetWrapNonce; // magic .. public key
// The wrapped keys are bound to bytes 0..79 with the version field read as 1, so that a key
// wrapped in a version-1 file stays valid when an encryption rewrites the file as version 2
// (an encryption has no password to wrap it again).
inline constexpr std::uint16_t kWrapAssociatedVersion = 1;

// The recovery slot: absent, or a second copy of the secret key wrapped under the recovery key.
inline constexpr std::uint8_t kRecoveryAbsent = 0;
inline constexpr std::uint8_t kRecoveryPresent = 1;

// The archive is cut into chunks of this many plain bytes; only the final one may be shorter.
inline constexpr std::size_t kChunkSize = 65536;
inline constexpr std::size_t kSealedChunkSize = kChunkSize + kChunkTagSize;

// Readers refuse larger values, so that a damaged or hostile file cannot ask for huge memory.
inline constexpr std::size_t kMaxTextSize = 4096; // a name or a path, in UTF-8 bytes
inline constexpr std::size_t kMaxDirectories = 4096;
// The key derivation's costs come from the file before anything in it is authenticated, so
// they are bounded by what a user's machine can honour: at most 1 GiB of memory, and at most
// kMaxKdfWork bytes times passes (2 GiB-passes: 1 GiB twice, or 256 MiB 8 times, takes about
// 5 to 6 s on a small two-core machine under load; a third pass over 1 GiB already takes
// 11 s). Tiny memory may take more passes, but never more than kMaxOpsLimit.
inline constexpr std::uint64_t kMaxOpsLimit = 64;
inline constexpr std::uint64_t kMaxMemLimit = std::uint64_t(1) << 30;
inline constexpr std::uint64_t kMaxKdfWork = std::uint64_t(2) << 30;

// Records inside the archive stream.
inline constexpr std::uint8_t kRecordEnd = 0;
inline constexpr std::uint8_t kRecordFile = 1;
inline constexpr std::uint8_t kRecordDirectory = 2;

// Passwords, counted in Unicode characters after NFC normalisation.
inline constexpr std::size_t kMaxPasswordCharacters = 128;

} // namespace bs::strong
