// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The forms' font: the closest sans-serif at a character height in pixels.
#include <QFont>

namespace bs {

inline constexpr int kFormFontPixels = 10;

QFont FormFont(int pixels = kFormFontPixels, bool bold = false);

} // namespace bs
