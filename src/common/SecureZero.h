#pragma once
// Wipes secrets (passwords, key material) from memory in a way the compiler keeps.
#include <cstddef>
#include <string>

namespace bs {

void SecureZero(void* data, std::size_t size);
void SecureClear(std::string& secret); // zeroes the characters, then empties the string

} // namespace bs
