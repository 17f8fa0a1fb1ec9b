// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/FormFont.h"

namespace bs {

QFont FormFont(int pixels, bool bold) {
    // The style hint lets font matching fall back to any sans serif; the size is in pixels, not
    // points.
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace bs
