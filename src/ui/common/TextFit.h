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

// Fits every text of `form`; a dialog's window widens when its content needs it.
void FitTexts(QWidget* form);

} // namespace bs
