// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/SecureZero.h"

namespace bs {

void SecureZero(void* data, std::size_t size) {
    // Each store goes through a volatile pointer, which makes it an effect the compiler must keep.
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    while (size--)
        *p++ = 0;
}

void SecureClear(std::string& secret) {
    if (!secret.empty())
        SecureZero(secret.data(), secret.size());
    // clear only sets the size to 0, so the characters are zeroed first.
    secret.clear();
}

} // namespace bs
