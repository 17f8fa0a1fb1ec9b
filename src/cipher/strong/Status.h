// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a strong-format operation reports.
namespace bs::strong {

enum class Status {
    Ok,
    NotStrong,         // the file does not start with the strong format's magic
    Unsupported,       // a key-derivation method this program does not know
    NewerVersion,      // a format version above the one this program writes
    Damaged,           // a structure, check value or authentication tag does not match
    Forged,            // a sound archive whose signature is not the folder's writer key's
    WrongPassword,     // the password does not unwrap the folder's secret key
    WrongRecoveryKey,  // the recovery key does not unwrap the folder's secret key
    NoRecoveryKey,     // the folder's definition has no recovery slot
    InvalidPassword,   // the password is not valid UTF-8 or cannot be normalised
    OutOfMemory,       // the key derivation needs more memory than the system can give now
    ReadFailed,        // the source reported an error
    WriteFailed,       // the sink reported an error
    CryptoUnavailable, // libsodium could not be initialised
};

} // namespace bs::strong
