// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/QtTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace bs::test {
namespace {

// Incremented when WhenModal schedules an action and decremented once it runs or times out;
// ModalActionPending reads it.
int g_pendingActions = 0;

} // namespace

UrlRecorder::UrlRecorder(QStringList schemes) : schemes_(std::move(schemes)) {
    // Routes each scheme to the Open slot by name, so QDesktopServices::openUrl records the
    // address instead of opening it.
    for (const QString& scheme : schemes_)
        QDesktopServices::setUrlHandler(scheme, this, "Open");
}

UrlRecorder::~UrlRecorder() {
    // Unregisters the handlers so later openUrl calls do not reach a destroyed recorder.
    for (const QString& scheme : schemes_)
        QDesktopServices::unsetUrlHandler(scheme);
}

std::string TextCutOff(QLineEdit* edit) {
    const int length = static_cast<int>(edit->text().size());
    const QMargins margins = edit->textMargins();
    const int middle = edit->height() / 2;
    // The end is tried first, then the start. Example: a 40-character text is whole only if both
    // probes read 0 and 40 at both cursor positions.
    for (const int cursor : {length, 0}) {
        edit->setCursorPosition(cursor);
        edit->repaint(); // the field scrolls its text as it paints
        // Just inside the frame on either side.
        const int first = edit->cursorPositionAt(QPoint(margins.left() + 3, middle));
        const int last =
            edit->cursorPositionAt(QPoint(edit->width() - 1 - margins.right() - 3, middle));
        if (first != 0 || last != length)
            return "with the cursor at " + std::to_string(cursor) + " the field shows characters " +
                   std::to_string(first) + " to " + std::to_string(last) + " of " +
                   std::to_string(length);
    }
    // Empty: both cursor positions showed the whole text.
    return {};
}

void SetEditText(QWidget* dialog, const char* edit, const QString& text) {
    if (auto* field = Find<QLineEdit>(dialog, edit)) {
        // Cleared first so the typed text replaces the old text instead of being added to it.
        field->clear();
        // Typed character by character, so that the field's own limits (length, characters)
        // apply as they would; key events carry any character as their text.
        for (char32_t c : text.toStdU32String()) {
            const QString typed = QString::fromUcs4(&c, 1);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, typed);
            QCoreApplication::sendEvent(field, &press);
            QCoreApplication::sendEvent(field, &release);
        }
    }
}

void ClickButton(QWidget* dialog, const char* button) {
    if (auto* b = Find<QAbstractButton>(dialog, button))
        b->click();
}

// The timer and clock are allocated on the heap because they outlive this call; a modal widget
// already active now is remembered so that only a newly opened one is answered.
void WhenModal(std::function<void(QWidget* dialog)> action, int timeoutMs) {
    ++g_pendingActions;
    auto* timer = new QTimer();
    auto* clock = new QElapsedTimer();
    clock->start();
    QWidget* const before = QApplication::activeModalWidget();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, before, action, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != before && modal->isVisible()) {
            // Stopped and released before the action runs, so the handler cannot fire again while
            // the action runs.
            timer->stop();
            timer->deleteLater();
            delete clock;
            --g_pendingActions;
            action(modal);
            return;
        }
        if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            --g_pendingActions;
            // ADD_FAILURE does not stop the test; the action is simply dropped.
            ADD_FAILURE() << "no modal dialog came up within " << timeoutMs << " ms";
        }
    });
    timer->start(10);
}

bool ModalActionPending() {
    return g_pendingActions > 0;
}

DialogCatcher::DialogCatcher() {
    QObject::connect(&timer, &QTimer::timeout, [this] {
        // Only QDialog modals are caught; they are rejected every 5 ms poll while the catcher's
        // member timer lives.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            ++caught;
            dialog->reject();
        }
    });
    timer.start(5);
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // A condition that already holds returns at once without processing events; on timeout the
    // condition is not checked again.
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return true;
}

bool FakeTray::Add(const QIcon& i, const QString& tip) {
    calls.push_back("add");
    if (journal)
        journal->push_back("add");
    shown = true;
    icon = i;
    toolTip = tip;
    // The call is recorded and the icon marked shown even when the tray reports it is unavailable.
    return available;
}

bool FakeTray::Modify(const QIcon& i, const QString& tip) {
    calls.push_back("modify");
    if (journal)
        journal->push_back("modify");
    icon = i;
    toolTip = tip;
    return available;
}

bool FakeTray::Delete() {
    calls.push_back("delete");
    if (journal)
        journal->push_back("delete");
    shown = false;
    return true;
}

bool FakeTray::SetMenu(QMenu* m) {
    calls.push_back("menu");
    if (journal)
        journal->push_back("menu");
    menu = m;
    // True only when the fake is set to show the menu itself and a menu was given.
    return showsMenuItself && m != nullptr;
}

FakeTrayInstaller::FakeTrayInstaller(bool available) : available_(available) {
    // Each new fake gets the installer's availability and shares its journal pointer, so the
    // journal outlives the fake.
    TTrayIcon::SetBackendFactory([this] {
        auto tray = std::make_unique<FakeTray>();
        tray->available = available_;
        tray->journal = journal;
        last = tray.get();
        return std::unique_ptr<TrayBackend>(std::move(tray));
    });
}

FakeTrayInstaller::~FakeTrayInstaller() {
    // Clears the factory so tray icons made later do not call into the destroyed installer.
    TTrayIcon::SetBackendFactory(nullptr);
}

} // namespace bs::test
