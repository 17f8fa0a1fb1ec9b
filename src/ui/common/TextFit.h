// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Makes every text of a form fit its control, measured with the font the control uses. The
// designed sizes and positions stay where the text fits; a control whose text needs more
// width grows to the right, the controls to its right on the same row move along, and the
// parents (and, for a dialog, the window) widen as much as their content then needs. Controls
// that kept to a parent's right edge keep to it.
class QWidget;

namespace bs {

// The width a label, button, check box, radio button or group box needs for its text (0 for
// any other control and for an empty text).
int TextWidthNeeded(const QWidget* control);

// The width a window needs so that a window manager shows its whole title: the title in the
// title bar's font (bold, as most window managers draw it) and room for the window's icon and
// three buttons.
int TitleWidthNeeded(const QWidget* window);

// Fits every text of `form`; a dialog's window widens when its content or its title needs it.
void FitTexts(QWidget* form);

// Sizes a dialog whose title has been set anew so that the title fits, up to the width of its
// screen, and never narrower than its texts made it.
void FitTitle(QWidget* dialog);

} // namespace bs
