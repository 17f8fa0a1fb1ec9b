// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/config/PasswordDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "common/SecureZero.h"
#include "config/PasswordRules.h"
#include "config/RuleTexts.h"
#include "lang/GlobalTexts.h"
#include "ui/common/Cp1252Validator.h"
#include "ui/common/FormFont.h"
#include "ui/common/MessageBox.h"
#include "ui/common/ScreenPlacement.h"
#include "ui/common/UiText.h"

namespace bs {

// CustomizeWindowHint with only the title, close and system-menu hints gives a frame without
// minimise or maximise buttons. A resizable dialog takes the size as a start, and any other is
// fixed to it.
TPasswordDialog::TPasswordDialog(const char* className, int clientWidth, int clientHeight,
                                 bool resizable, Placement placement, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint),
      placement_(placement) {
    setObjectName(QLatin1String(className));
    setFont(FormFont());
    if (resizable)
        resize(clientWidth, clientHeight);
    else
        setFixedSize(clientWidth, clientHeight);
}

// Labels without a buddy are set to plain text, so their text is never read as rich text. Labels
// with a buddy keep Qt's default format.
QLabel* TPasswordDialog::MakeLabel(const char* name, QRect geometry, QWidget* buddy) {
    auto* label = new QLabel(this);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    if (buddy)
        label->setBuddy(buddy);
    else
        label->setTextFormat(Qt::PlainText);
    return label;
}

// Every edit gets the code page 1252 validator, masked or not. SetStrongPasswordField later
// removes it for a strong password field.
QLineEdit* TPasswordDialog::MakeEdit(const char* name, QRect geometry, std::size_t maxLength,
                                     bool masked) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(geometry);
    edit->setMaxLength(static_cast<int>(maxLength));
    AcceptOnlyCp1252(edit);
    if (masked) {
        edit->setEchoMode(QLineEdit::Password);
        // Masked with "*", as every password field of the program.
        edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    }
    return edit;
}

QPushButton* TPasswordDialog::MakeButton(const char* name, QRect geometry) {
    auto* button = new QPushButton(this);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    // With autoDefault off, a button does not become the default just by taking the focus. Enter
    // therefore reaches only the button made default explicitly.
    button->setAutoDefault(false);
    return button;
}

void TPasswordDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example restoring a minimised window.
    // Placement and FormShow run only when the program itself shows the dialog, so a restore
    // neither moves the dialog nor resets its fields.
    if (event->spontaneous())
        return;
    // PlacementPanel is a QPointer, so a destroyed panel reads as null and the dialog is centred
    // instead. For example, a panel at pos (12, 40) places the dialog at setup->mapToGlobal((42,
    // 70)).
    if (placement_ == Placement::BesideFolderPanel && PlacementPanel) {
        // The panel's position + (30, 30), taken in the configuration dialog's client area.
        QWidget* setup = PlacementPanel->window();
        move(setup->mapToGlobal(PlacementPanel->pos() + QPoint(30, 30)));
    } else
        CentreOnScreen(this);
    // FormShow runs after the move, so focus is set on a dialog that is already in place.
    FormShow();
}

// Esc and the close box close with Cancel.
void TPasswordDialog::reject() {
    done(mrCancel);
}

// EditText goes through Cp into code page 1252, while TypedText keeps the text as UTF-8. The given
// and strong formats need different bytes for the same typed characters.
std::string EditText(const QLineEdit* edit) {
    return Cp(edit->text());
}

std::string TypedText(const QLineEdit* edit) {
    return edit->text().toStdString();
}

// A strong field does not count characters itself: UTF-16 units are not what the rule counts
// (CheckNewStrongPassword, the same count as the command-line tool's).
void SetStrongPasswordField(QLineEdit* edit, bool strong) {
    // A given field gets the validator again only when it has none. Switching back and forth
    // installs at most one validator.
    edit->setMaxLength(static_cast<int>(strong ? kStrongPasswordFieldUnits : kPasswordFieldWidth));
    if (strong)
        edit->setValidator(nullptr);
    else if (!edit->validator())
        AcceptOnlyCp1252(edit);
}

void FocusFaultyField(QLineEdit* field) {
    // The focus moves first and then all the text is selected, so the next key typed replaces the
    // faulty entry.
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

// Both copies are cleared right after the rule is checked, before any message box runs.
bool AcceptNewStrongPassword(QWidget* owner, QLineEdit* password, QLineEdit* confirmation) {
    std::string typed = TypedText(password);
    std::string confirmed = TypedText(confirmation);
    const RuleResult result = CheckNewStrongPassword(typed, confirmed);
    SecureClear(typed);
    SecureClear(confirmed);
    if (result == RuleResult::Ok)
        return true;
    RuleTextSources sources;
    sources.global = &bs::Texts();
    // If DescribeRule yields no message, nothing is shown but the focus still moves.
    // MustConfirmPassword points at the confirmation field, and any other refusal points at the
    // password field.
    if (const auto message = DescribeRule(result, sources, {}))
        ShowMessage(owner, message->text, message->title, BoxIcon::Error);
    FocusFaultyField(result == RuleResult::MustConfirmPassword ? confirmation : password);
    return false;
}

} // namespace bs
