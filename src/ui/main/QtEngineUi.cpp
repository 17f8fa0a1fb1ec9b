// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/QtEngineUi.h"

#include <QCoreApplication>
#include <stdexcept>

#include "ui/common/Forms.h"
#include "ui/main/Cryptdlg.h"
#include "ui/main/Mainwin.h"
#include "ui/main/Replace.h"

namespace bs {

// Progress hands the engine the program's progress dialog; when the form has not been made it
// throws logic_error instead of dereferencing a null pointer, and Replace below does the same for
// the replace prompt.
ProgressDialog& QtEngineUi::Progress() {
    if (!Forms().Form_Crypting)
        throw std::logic_error("the progress dialog does not exist");
    return *Forms().Form_Crypting;
}

ReplacePrompt& QtEngineUi::Replace() {
    if (!Forms().Form_ReplaceFile)
        throw std::logic_error("the replace prompt does not exist");
    return *Forms().Form_ReplaceFile;
}

// Maps each engine icon to the message box icon of the same kind; a value outside the four listed
// cases falls through to None.
BoxIcon ToBoxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Error:
        return BoxIcon::Error;
    case MessageIcon::Warning:
        return BoxIcon::Warning;
    case MessageIcon::Question:
        return BoxIcon::Question;
    case MessageIcon::Information:
        return BoxIcon::Information;
    }
    return BoxIcon::None;
}

void QtEngineUi::Message(const std::string& text, const std::string& caption, MessageIcon icon,
                         MessageOwner owner) {
    // A message under the caption of the question just answered No is the engine reporting that it
    // stopped. The remembered caption is cleared on every message, so only the next one can be
    // dropped, and only when it is an error; a warning under the same title still shows.
    const bool followsNo = !declinedCaption_.empty() && caption == declinedCaption_;
    declinedCaption_.clear();
    if (followsNo && icon == MessageIcon::Error)
        return;
    QWidget* window = owner == MessageOwner::MainWindow ? Forms().Form_Main : nullptr;
    ShowMessage(window, text, caption, ToBoxIcon(icon));
}

bool QtEngineUi::Ask(Question, const std::string& text, const std::string& caption) {
    const bool yes = ShowMessage(Forms().Form_Main, text, caption, BoxIcon::Question,
                                 BoxButtons::YesNoDefaultNo) == mrYes;
    // Only a No is remembered; a Yes clears the caption, so a later error under that title is
    // shown.
    declinedCaption_ = yes ? std::string() : caption;
    return yes;
}

// Returns at once when nothing waits, so the engine may call it after every piece of work.
void QtEngineUi::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace bs
