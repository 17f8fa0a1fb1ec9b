// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the strong format's readers take bytes from and its writers put them.
#include <cstddef>
#include <cstdint>

namespace bs::strong {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to count bytes; fewer only at the end of the data. -1 on an error.
    virtual std::int64_t Read(std::uint8_t* buffer, std::size_t count) = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual bool Write(const std::uint8_t* data, std::size_t count) = 0;
};

// Reads until count bytes arrived or the data ended; the number read, or -1 on an error.
std::int64_t ReadFully(ByteSource& source, std::uint8_t* buffer, std::size_t count);

} // namespace bs::strong
