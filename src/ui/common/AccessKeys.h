// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Access keys (Alt+letter, the letter after "&" in a caption) that no two controls of a window
// share. The catalogue's captions are kept word for word; where two of them mark the same
// letter in one window, the one that matters less marks another letter of its own text.
#include <QStringList>

class QAbstractButton;
class QWidget;

namespace bs {

// Moves the "&" of every caption that repeats an access key already taken in the window:
// the default button keeps its key first, then the window's own buttons (OK, Cancel, Help), then
// the other buttons and check boxes, the notebook's tabs, the group boxes and last the labels, each
// in the order they were made. A moved key goes to the first free letter that starts a word, else
// to any free letter of the caption; a caption with no free letter loses its key rather than share
// one. A button with captions of its own to switch between (SetCaptionChoices) holds the keys
// of all of them, so that a key means one control whatever the button shows; the other
// controls give way to every one of them.
void MakeAccessKeysDistinct(QWidget* window);

// The captions a button switches between (the main window's Encrypt and Decrypt); shown is
// the one it shows now. The window's keys are made distinct again.
void SetCaptionChoices(QAbstractButton* button, const QStringList& captions, int shown);
// Shows one of the button's captions, with the access key it was given among the window's.
void ShowCaptionChoice(QAbstractButton* button, int shown);

} // namespace bs
