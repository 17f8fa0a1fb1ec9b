// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher/Blowfish.h"

#include "cipher/BlowfishCore.h"
#include "common/SecureZero.h"
#include "common/ShortString.h"

namespace bs {

namespace {
constexpr int kRounds = 8;
// Eight rounds take Rounds + 2 = 10 subkeys, the size of P_ and reversedP_.
static_assert(std::tuple_size_v<blowfish::Subkeys<kRounds>> == 10);

// The program's subkeys start from zero, not from the digits of pi.
constexpr blowfish::Subkeys<kRounds> kZeroSubkeys{};

// highIndex is the index of the last 32-bit word, and two words make a block. So 2047 gives 1024
// blocks, 0 and 1 each give one block, and any negative value gives none.
std::size_t BlocksFor(int highIndex) {
    return highIndex < 0 ? 0 : static_cast<std::size_t>(highIndex / 2) + 1;
}
} // namespace

TBlowfish::TBlowfish(std::string_view key) : key_(Short(key)) {
    // Built once on first use and shared by every instance.
    static const blowfish::SBoxes initialS = blowfish::ProgramInitialSBoxes();
    blowfish::ExpandKey<kRounds>(S_, P_, initialS, kZeroSubkeys,
                                 reinterpret_cast<const unsigned char*>(key_.data()), key_.size());
    // Deciphering runs the same block routine with the subkeys in reverse order, so they are
    // reversed once here.
    reversedP_ = blowfish::Reversed<kRounds>(P_);
}

TBlowfish::~TBlowfish() {
    SecureZero(S_.data(), sizeof S_);
    SecureZero(P_.data(), sizeof P_);
    SecureZero(reversedP_.data(), sizeof reversedP_);
    SecureClear(key_);
}

void TBlowfish::EncipherBlock(std::uint32_t& L, std::uint32_t& R) const {
    blowfish::Encipher<kRounds>(S_, P_, L, R);
}

void TBlowfish::DecipherBlock(std::uint32_t& L, std::uint32_t& R) const {
    blowfish::Decipher<kRounds>(S_, P_, L, R);
}

void TBlowfish::EncryptBuffer(void* buffer, int highIndex) const {
    blowfish::CryptBlocks<kRounds, blowfish::WordOrder::LittleEndian>(
        S_, P_, static_cast<unsigned char*>(buffer), BlocksFor(highIndex));
}

void TBlowfish::DecryptBuffer(void* buffer, int highIndex) const {
    blowfish::CryptBlocks<kRounds, blowfish::WordOrder::LittleEndian>(
        S_, reversedP_, static_cast<unsigned char*>(buffer), BlocksFor(highIndex));
}

} // namespace bs
