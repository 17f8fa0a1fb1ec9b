// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Wildcard.h"

#include "common/ShortString.h"

namespace bs {
namespace {

// Plain glob match with backtracking to the last '*'.
bool Glob(std::string_view mask, std::string_view name) {
    // m walks the mask and n the name; starMask holds the last '*' seen (npos until one is) and
    // starName the name position that star's match currently ends at.
    std::size_t m = 0, n = 0;
    std::size_t starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        // A '*' first matches nothing; when a later character fails, the branch below makes it
        // take one more character of the name.
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() &&
                   (mask[m] == '?' || AsciiLower(mask[m]) == AsciiLower(name[n]))) {
            ++m;
            ++n;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left at the mask's end match the empty rest, so "ab*" matches "ab".
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

} // namespace

bool MatchesMask(std::string_view mask, std::string_view name) {
    // An empty mask or name never matches.
    if (mask.empty() || name.empty())
        return false;
    if (Glob(mask, name))
        return true;
    const bool nameHasDot = name.find('.') != std::string_view::npos;
    // Tried only after the plain glob failed: "*.*" shrinks to "*", so "readme" matches although
    // it has no dot.
    if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*")
        return Glob(mask.substr(0, mask.size() - 2), name);
    // "abc." matches "abc" but not "abc.txt".
    if (mask.back() == '.' && mask != "." && mask != ".." && !nameHasDot)
        return Glob(mask.substr(0, mask.size() - 1), name);
    return false;
}

} // namespace bs
