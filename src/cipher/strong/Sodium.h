// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// libsodium must be initialised once before any of its functions is used.
#include <array>
#include <cstddef>
#include <cstdint>

namespace bs::strong {

bool SodiumReady();

// Key material that is wiped when it goes out of scope.
template <std::size_t N> class SecretBytes {
public:
    SecretBytes() { bytes_.fill(0); }
    ~SecretBytes();
    SecretBytes(const SecretBytes& other) : bytes_(other.bytes_) {}
    SecretBytes& operator=(const SecretBytes& other) {
        bytes_ = other.bytes_;
        return *this;
    }
    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    static constexpr std::size_t size() { return N; }

private:
    std::array<std::uint8_t, N> bytes_;
};

void WipeBytes(void* data, std::size_t size);

template <std::size_t N> SecretBytes<N>::~SecretBytes() {
    WipeBytes(bytes_.data(), N);
}

} // namespace bs::strong
