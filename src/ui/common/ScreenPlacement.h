// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Window placement on the screen.
class QWidget;

namespace bs {

// Moves a window so that its outer rectangle is centred on its screen:
// left := (screen width - window width) div 2, likewise the top.
void CentreOnScreen(QWidget* window);

} // namespace bs
