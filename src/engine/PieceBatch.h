// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File data goes through the cipher a batch of pieces at a time: the pieces of a batch are
// shared between the calling thread and a CpuSplit helper. Enciphering is block by block, so
// the bytes are exactly those of one piece after the other.
#include <cstddef>
#include <cstdint>

#include "cipher/Blowfish.h"
#include "common/CpuSplit.h"
#include "engine/ArchiveFormat.h"
#include "platform/ProcessHardening.h"

namespace bs {

inline constexpr std::size_t kBatchSize = 32 * kPieceSize;

// A run's buffer for one batch of a file's data.
class BatchBuffer : public LockedBuffer {
public:
    BatchBuffer() : LockedBuffer(kBatchSize, alignof(std::max_align_t)) {}
};

// bytes: a multiple of 8, the last piece of a file rounded up as the format stores it.
void EncryptPieces(const TBlowfish& cipher, CpuSplit& split, std::uint8_t* data, std::size_t bytes);
void DecryptPieces(const TBlowfish& cipher, CpuSplit& split, std::uint8_t* data, std::size_t bytes);

} // namespace bs
