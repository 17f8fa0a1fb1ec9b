// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Wipes secrets (passwords, key material) from memory in a way the compiler keeps.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace bs {

void SecureZero(void* data, std::size_t size);
void SecureClear(std::string& secret); // zeroes the characters, then empties the string

// Clears the given strings when the scope ends, on every way out of it.
class ClearOnExit {
public:
    ClearOnExit(std::initializer_list<std::string*> secrets) : secrets_(secrets) {}
    ~ClearOnExit() {
        for (std::string* secret : secrets_)
            SecureClear(*secret);
    }
    ClearOnExit(const ClearOnExit&) = delete;
    ClearOnExit& operator=(const ClearOnExit&) = delete;

private:
    std::vector<std::string*> secrets_;
};

} // namespace bs
