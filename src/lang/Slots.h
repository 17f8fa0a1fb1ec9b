// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The storage forms of the catalogue's text slots. Every form keeps its capacity: a text that
// does not fit is refused by Set (the catalogue's own texts always fit; a test proves it).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace bs {

enum class SlotForm { T50, T100, T255, T400, M26, S, L };

constexpr std::size_t SlotCapacity(SlotForm form) {
    switch (form) {
    case SlotForm::T50:
        return 50;
    case SlotForm::T100:
        return 100;
    case SlotForm::T255:
        return 255;
    case SlotForm::T400:
        return 400;
    case SlotForm::M26:
        return 26;
    case SlotForm::S:
        return 255;
    case SlotForm::L:
        return static_cast<std::size_t>(-1);
    }
    return 0;
}

// Zero-terminated buffers (T50..T400), the 26-byte field (M26) and short strings (S) keep a
// fixed byte array as the original storage does; L is a dynamically sized string.
template <SlotForm F> class TextSlot {
public:
    static constexpr SlotForm kForm = F;
    static constexpr std::size_t kCapacity = SlotCapacity(F);

    std::string Text() const {
        if constexpr (F == SlotForm::L) {
            return dynamic_;
        } else if constexpr (F == SlotForm::S) {
            return std::string(bytes_.data() + 1, static_cast<unsigned char>(bytes_[0]));
        } else if constexpr (F == SlotForm::M26) {
            const auto end = std::find(bytes_.begin(), bytes_.end(), '\0');
            return std::string(bytes_.begin(), end);
        } else {
            return std::string(bytes_.data());
        }
    }

    // False (and the slot unchanged) when the text does not fit.
    bool Set(std::string_view text) {
        if (text.size() > kCapacity)
            return false;
        if constexpr (F == SlotForm::L) {
            dynamic_ = std::string(text);
        } else {
            bytes_.fill('\0');
            const std::size_t offset = F == SlotForm::S ? 1 : 0;
            if constexpr (F == SlotForm::S)
                bytes_[0] = static_cast<char>(text.size());
            // std::copy, not memcpy: an empty view may carry a null pointer.
            std::copy(text.begin(), text.end(), bytes_.begin() + offset);
        }
        return true;
    }

    void Clear() { Set({}); }

private:
    static constexpr std::size_t kBytes =
        F == SlotForm::L ? 1 : (F == SlotForm::M26 ? 26 : SlotCapacity(F) + 1);
    std::array<char, kBytes> bytes_{};
    std::string dynamic_;
};

using T50 = TextSlot<SlotForm::T50>;
using T100 = TextSlot<SlotForm::T100>;
using T255 = TextSlot<SlotForm::T255>;
using T400 = TextSlot<SlotForm::T400>;
using M26 = TextSlot<SlotForm::M26>;
using SSlot = TextSlot<SlotForm::S>;
using LSlot = TextSlot<SlotForm::L>;

} // namespace bs
