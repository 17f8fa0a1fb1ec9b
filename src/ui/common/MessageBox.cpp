// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/MessageBox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "ui/common/UiText.h"

namespace bs {
namespace {

// The innermost active recorder and collector: each constructor stores itself here and its
// destructor restores the one it replaced, so they nest like a stack.
MessageRecorder* g_recorder = nullptr;
MessageCollector* g_collector = nullptr;

QString BoxText(std::string_view cp1252) {
    QString text = Qs(cp1252);
    // Pairs first, so CR LF becomes one newline rather than two; then any lone carriage return
    // also breaks the line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    return text;
}

QMessageBox::Icon QtIcon(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::None:
        return QMessageBox::NoIcon;
    case BoxIcon::Error:
        return QMessageBox::Critical;
    case BoxIcon::Warning:
        return QMessageBox::Warning;
    case BoxIcon::Question:
        return QMessageBox::Question;
    case BoxIcon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

QMessageBox* MakeBox(QWidget* owner, std::string_view text, std::string_view caption,
                     BoxIcon icon) {
    auto* box = new QMessageBox(owner);
    box->setIcon(QtIcon(icon));
    box->setWindowTitle(Qs(caption));
    // Plain text, so markup characters in a message are shown as written.
    box->setTextFormat(Qt::PlainText);
    box->setText(BoxText(text));
    return box;
}

int FirstButtonResult(BoxButtons buttons) {
    // The answer a recorder gives without a queued one: OK for Ok and OkCancel, Yes for every
    // Yes/No kind.
    return buttons == BoxButtons::Ok || buttons == BoxButtons::OkCancel ? mrOk : mrYes;
}

// The answer of a box closed with Esc or its close box.
int ClosedResult(BoxButtons buttons) {
    // YesNo and YesNoDefaultNo answer No; Ok answers OK; OkCancel and YesNoCancel answer Cancel.
    if (buttons == BoxButtons::YesNo || buttons == BoxButtons::YesNoDefaultNo)
        return mrNo;
    return buttons == BoxButtons::Ok ? mrOk : mrCancel;
}

void Collect(RecordedBox message) {
    if (g_recorder)
        g_recorder->messages.push_back(message);
    // Called only while a collector exists; a recorder present at the same time also gets a copy.
    g_collector->messages.push_back(std::move(message));
}

} // namespace

MessageRecorder::MessageRecorder() : previous_(g_recorder) {
    g_recorder = this;
}

MessageRecorder::~MessageRecorder() {
    g_recorder = previous_;
}

// Suspends the current recorder by clearing the pointer; the destructor puts it back, so recording
// resumes.
RealMessageBoxes::RealMessageBoxes() : suspended_(g_recorder) {
    g_recorder = nullptr;
}

RealMessageBoxes::~RealMessageBoxes() {
    g_recorder = suspended_;
}

MessageCollector::MessageCollector() : previous_(g_collector) {
    g_collector = this;
}

MessageCollector::~MessageCollector() {
    g_collector = previous_;
}

// A notice is recorded but takes no answer and leaves the queue alone; a modal box takes the
// oldest queued answer, e.g. answers {7, 2} make the first box answer mrNo and the next mrCancel.
int MessageRecorder::Record(RecordedBox message) {
    const BoxButtons buttons = message.buttons;
    const bool modal = message.modal;
    messages.push_back(std::move(message));
    if (!modal)
        return mrNone;
    if (answers.empty())
        return FirstButtonResult(buttons);
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

int ShowMessage(QWidget* owner, std::string_view text, std::string_view caption, BoxIcon icon,
                BoxButtons buttons) {
    // A collector wins over a recorder: the box is kept and answered as if closed, never shown and
    // never given a queued answer.
    if (g_collector) {
        Collect({std::string(text), std::string(caption), icon, buttons, owner, true});
        return ClosedResult(buttons);
    }
    if (g_recorder)
        return g_recorder->Record(
            {std::string(text), std::string(caption), icon, buttons, owner, true});
    QMessageBox* box = MakeBox(owner, text, caption, icon);
    struct Choice {
        QMessageBox::StandardButton button;
        int result;
    };
    // Each Qt button paired with the result returned for it; the first pair is the default button
    // unless YesNoDefaultNo picks No.
    std::vector<Choice> choices;
    switch (buttons) {
    case BoxButtons::Ok:
        choices = {{QMessageBox::Ok, mrOk}};
        break;
    case BoxButtons::OkCancel:
        choices = {{QMessageBox::Ok, mrOk}, {QMessageBox::Cancel, mrCancel}};
        break;
    case BoxButtons::YesNo:
    case BoxButtons::YesNoDefaultNo:
        choices = {{QMessageBox::Yes, mrYes}, {QMessageBox::No, mrNo}};
        break;
    case BoxButtons::YesNoCancel:
        choices = {
            {QMessageBox::Yes, mrYes}, {QMessageBox::No, mrNo}, {QMessageBox::Cancel, mrCancel}};
        break;
    }
    QMessageBox::StandardButtons standard;
    for (const Choice& c : choices)
        standard |= c.button;
    box->setStandardButtons(standard);
    box->setDefaultButton(buttons == BoxButtons::YesNoDefaultNo ? QMessageBox::No
                                                                : choices.front().button);
    // exec waits until the box closes and gives the standard button pressed; the box is not set to
    // delete itself, so it is deleted here.
    const auto pressed = static_cast<QMessageBox::StandardButton>(box->exec());
    delete box;
    for (const Choice& c : choices)
        if (c.button == pressed)
            return c.result;
    // Closed without a button (Esc or the close box): the box's cancel answer.
    return ClosedResult(buttons);
}

QWidget* ShowNotice(QWidget* owner, std::string_view text, std::string_view caption, BoxIcon icon) {
    if (g_collector) {
        Collect({std::string(text), std::string(caption), icon, BoxButtons::Ok, owner, false});
        return nullptr;
    }
    if (g_recorder) {
        g_recorder->Record(
            {std::string(text), std::string(caption), icon, BoxButtons::Ok, owner, false});
        return nullptr;
    }
    QMessageBox* box = MakeBox(owner, text, caption, icon);
    box->setStandardButtons(QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
    // Deletes itself when closed, as nothing here waits for it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    // The notice takes the keyboard: Enter answers it, not the default button of the window
    // behind it. Once more when the events of the moment are done, for a window that is being
    // shown at the same time would take it back.
    const auto takeFocus = [box] {
        box->raise();
        box->activateWindow();
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->setFocus();
    };
    takeFocus();
    // A zero-delay timer runs takeFocus again once pending events are handled; with box as its
    // context, the call is dropped if the box is already gone.
    QTimer::singleShot(0, box, takeFocus);
    return box;
}

} // namespace bs
