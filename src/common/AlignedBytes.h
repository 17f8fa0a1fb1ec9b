// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A heap buffer whose start is aligned to `alignment` bytes, as transfers that bypass the
// system's cache need.
#include <cstddef>
#include <cstdint>
#include <new>

namespace bs {

class AlignedBytes {
public:
    AlignedBytes(std::size_t size, std::size_t alignment)
        : data_(static_cast<std::uint8_t*>(::operator new(size, std::align_val_t(alignment)))),
          size_(size), alignment_(alignment) {}
    ~AlignedBytes() { ::operator delete(data_, std::align_val_t(alignment_)); }
    AlignedBytes(const AlignedBytes&) = delete;
    AlignedBytes& operator=(const AlignedBytes&) = delete;

    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    std::uint8_t* data_;
    std::size_t size_;
    std::size_t alignment_;
};

} // namespace bs
