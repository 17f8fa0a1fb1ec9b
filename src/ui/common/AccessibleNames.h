// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names for screen readers. Qt names a line edit after the label that leads to it, but not a
// list or a tree; here every control a label leads to takes the label's text as its name
// (without the access key's "&" and the closing colon), in the form's language.
class QWidget;

namespace bs {

// Names the controls of `form` after their labels; again after each change of language.
void NameControlsAfterTheirLabels(QWidget* form);

} // namespace bs
