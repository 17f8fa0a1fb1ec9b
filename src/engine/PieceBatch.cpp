// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/PieceBatch.h"

#include <algorithm>

namespace bs {

namespace {

// Hands CpuSplit the whole batch with kPieceSize as its unit; each range it gets is then walked a
// piece at a time. When a range's last piece is shorter than kPieceSize, min passes only that
// piece's own length to HighIndexFor, so the cipher never reads past the end of the data.
template <typename Crypt>
void ForEachPiece(CpuSplit& split, std::uint8_t* data, std::size_t bytes, Crypt crypt) {
    split.Run(bytes, kPieceSize, [&](std::size_t begin, std::size_t end) {
        for (std::size_t at = begin; at < end; at += kPieceSize)
            crypt(data + at, HighIndexFor(std::min(kPieceSize, end - at)));
    });
}

} // namespace

void EncryptPieces(const TBlowfish& cipher, CpuSplit& split, std::uint8_t* data,
                   std::size_t bytes) {
    // Both directions share ForEachPiece and differ only in the cipher call, so a batch is cut
    // into pieces the same way when it is encrypted and when it is decrypted.
    ForEachPiece(split, data, bytes, [&](std::uint8_t* piece, int highIndex) {
        cipher.EncryptBuffer(piece, highIndex);
    });
}

void DecryptPieces(const TBlowfish& cipher, CpuSplit& split, std::uint8_t* data,
                   std::size_t bytes) {
    ForEachPiece(split, data, bytes, [&](std::uint8_t* piece, int highIndex) {
        cipher.DecryptBuffer(piece, highIndex);
    });
}

} // namespace bs
