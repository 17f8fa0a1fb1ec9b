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

struct PlainPart {
    KdfParameters kdf;
    std::array<std::uint8_t, kSaltSize> salt{};
    std::array<std::uint8_t, kKeySize> publicKey{};
    std::array<std::uint8_t, kWrapNonceSize> wrapNonce{};
    std::array<std::uint8_t, kWrappedKeySize> wrappedKey{};
    std::string name;                     // UTF-8
    std::vector<std::string> directories; // UTF-8 DOS paths of this drive's directories
};

// True when the bytes start with the strong format's magic (count may be short).
bool StartsAsStrong(const std::uint8_t* data, std::size_t count);

// The plain part's bytes, its closing hash included. Names and paths must be UTF-8 within
// the format's limits (SerialisablePlainPart checks that).
bool SerialisablePlainPart(const PlainPart& part);
std::vector<std::uint8_t> SerialisePlainPart(const PlainPart& part);

// Reads and validates a plain part from the start of a definition file. bytes receives
// exactly the bytes it consists of (they are the archive's associated data).
Status ReadPlainPart(ByteSource& source, PlainPart& part, std::vector<std::uint8_t>& bytes);

} // namespace bs::strong
