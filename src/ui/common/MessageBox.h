// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's message boxes. Every box goes through ShowMessage, so that tests can put a
// MessageRecorder in place of the real boxes: it records each message and gives the answer the
// test has queued.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace bs {

// Dialog results as the platform numbers them.
enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYesToAll = 4, mrYes = 6, mrNo = 7 };

enum class BoxIcon { None, Error, Warning, Question, Information };
// YesNoDefaultNo: Yes and No with No as the default button (Enter answers No).
enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel, YesNoDefaultNo };

// A modal message box owned by owner (nullptr: the application, no owning window). Texts are
// code page 1252; a carriage return breaks the line. Returns the result of the button pressed.
int ShowMessage(QWidget* owner, std::string_view text, std::string_view caption, BoxIcon icon,
                BoxButtons buttons = BoxButtons::Ok);

// A notice that does not wait for the user (a box that stays until it is closed). Returns the
// box on screen (it deletes itself when closed), or nullptr when the notice was recorded or
// collected instead.
QWidget* ShowNotice(QWidget* owner, std::string_view text, std::string_view caption, BoxIcon icon);

struct RecordedBox {
    std::string text;    // code page 1252, as given
    std::string caption; // code page 1252
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::Ok;
    QWidget* owner = nullptr; // nullptr: owned by the application
    bool modal = true;        // false for a notice
};

// While one exists, message boxes are recorded instead of shown. Each box takes the next
// queued answer; without one it answers with its first button (OK or Yes).
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    std::vector<RecordedBox> messages;
    std::deque<int> answers;

    int Record(RecordedBox message);

private:
    MessageRecorder* previous_;
};

// While one exists, boxes are shown for real even under a MessageRecorder (for tests of what
// an open box does to the program).
class RealMessageBoxes {
public:
    RealMessageBoxes();
    ~RealMessageBoxes();
    RealMessageBoxes(const RealMessageBoxes&) = delete;
    RealMessageBoxes& operator=(const RealMessageBoxes&) = delete;

private:
    MessageRecorder* suspended_;
};

// While one exists, no message box waits for anybody: each message is kept here instead of
// shown (and also recorded by a MessageRecorder, when there is one), and the box answers as if
// it had been closed without a button. The end of the session uses it, as nobody is there to
// click.
class MessageCollector {
public:
    MessageCollector();
    ~MessageCollector();
    MessageCollector(const MessageCollector&) = delete;
    MessageCollector& operator=(const MessageCollector&) = delete;

    std::vector<RecordedBox> messages;

private:
    MessageCollector* previous_;
};

} // namespace bs
