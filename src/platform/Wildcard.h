// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Listing masks: '*' matches any run of characters, '?' exactly one, letters match ignoring
// ASCII case. As on the original platform, a mask ending in ".*" also matches names without
// an extension ("*.*" matches every name) and one ending in "." matches names without a dot.
#include <string_view>

namespace bs {

bool MatchesMask(std::string_view mask, std::string_view name);

} // namespace bs
