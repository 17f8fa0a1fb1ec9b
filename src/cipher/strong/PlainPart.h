// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plain part of a strong definition file: everything a run may read without the
// password (the folder's name and directories, its public key, the wrapped secret key and how
// the wrapping key is derived), closed by a hash that tells damage from a wrong password.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cipher/strong/ByteStreams.h"
#include "cipher/strong/Status.h"
#include "cipher/strong/StrongFormat.h"

namespace bs::strong {

struct KdfParameters {
    std::uint64_t opsLimit = 0;
    std::uint64_t memLimit = 0; // bytes
};

// About half a second and 256 MiB on a current desktop machine.
KdfParameters DefaultKdfParameters();
// The cheapest parameters Argon2id allows: only for tests and fixtures.
KdfParameters CheapestKdfParameters();
// Within the format's bounds (StrongFormat.h): memory, passes and their product.
bool KdfParametersAcceptable(const KdfParameters& kdf);

// Which encryption wrote an archive: every drive's file of one encryption carries the same
// identity. All zero in a decrypted folder's files.
struct RunIdentity {
    std::array<std::uint8_t, kRunIdSize> id{};
    std::uint64_t time = 0; // UTC seconds since 1970 when the encryption started

    bool Empty() const { return time == 0 && id == std::array<std::uint8_t, kRunIdSize>{}; }
    bool operator==(const RunIdentity&) const = default;
};

// A new encryption's identity: 16 random bytes and the time given (never zero).
RunIdentity NewRunIdentity(std::uint64_t utcSeconds);

struct PlainPart {
    std::uint16_t version = kVersion; // as read; writers always write kVersion
    KdfParameters kdf;
    std::array<std::uint8_t, kSaltSize> salt{};
    std::array<std::uint8_t, kKeySize> publicKey{};
    std::array<std::uint8_t, kWrapNonceSize> wrapNonce{};
    std::array<std::uint8_t, kWrappedKeySize> wrappedKey{};
    std::string name;                     // UTF-8
    std::vector<std::string> directories; // UTF-8 DOS paths of this drive's directories
    // Version 2: what binds the file to its folder, its drive and its encryption (empty,
    // 0 and empty in version-1 files).
    std::string fileId;
    char driveLetter = 0; // 'A' to 'Z'
    RunIdentity run;
    // Version 2: the secret key wrapped under the folder's recovery key, if it has one.
    bool hasRecovery = false;
    std::array<std::uint8_t, kWrapNonceSize> recoveryNonce{};
    std::array<std::uint8_t, kWrappedKeySize> recoveryWrappedKey{};
    // Version 3: the public half of the writer key that signed the archive, derived from the
    // secret key (WriterKey.h); all zero when the archive is unsigned (written on a computer
    // without the writer key) or nothing is known of it. Zero in version-1 and 2 files.
    std::array<std::uint8_t, kWriterKeySize> writerPublicKey{};

    // An archive of this plain part ends with a signature by the writer key.
    bool Signed() const;
};

// True when the bytes start with the strong format's magic (count may be short).
bool StartsAsStrong(const std::uint8_t* data, std::size_t count);

// The plain part's bytes, its closing hash included. Names and paths must be UTF-8 within
// the format's limits (SerialisablePlainPart checks that).
bool SerialisablePlainPart(const PlainPart& part);
// Writers write kVersion; an earlier version (1 to 3) is laid out as that version had it, for
// tools and tests that stand for writers of earlier releases.
std::vector<std::uint8_t> SerialisePlainPart(const PlainPart& part,
                                             std::uint16_t version = kVersion);

// The associated data of the wrapped keys (password and recovery).
std::vector<std::uint8_t> WrapAssociatedData(const PlainPart& part);

// Reads and validates a plain part from the start of a definition file. bytes receives
// exactly the bytes it consists of (they are the archive's associated data).
Status ReadPlainPart(ByteSource& source, PlainPart& part, std::vector<std::uint8_t>& bytes);

} // namespace bs::strong
