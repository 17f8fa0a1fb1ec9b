// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the password dialogs share: a fixed-size modal dialog in the forms' font whose OK and
// Cancel buttons close it with the results OK (1) and Cancel (2), masked edit fields that take
// only code page 1252, and the placement beside the configuration dialog's folder panel.
#include <QDialog>
#include <QPointer>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace bs {

class TPasswordDialog : public QDialog {
    Q_OBJECT
public:
    // The configuration dialog's Panel_FolderConfig: the dialogs that place themselves beside
    // it open at its top-left corner + (30, 30). Without it they are centred on the screen.
    QPointer<QWidget> PlacementPanel;

    // Esc and the close box close with Cancel.
    void reject() override;

protected:
    enum class Placement { CentredOnScreen, BesideFolderPanel };

    TPasswordDialog(const char* className, int clientWidth, int clientHeight, bool resizable,
                    Placement placement, QWidget* parent);

    QLabel* MakeLabel(const char* name, QRect geometry, QWidget* buddy = nullptr);
    QLineEdit* MakeEdit(const char* name, QRect geometry, std::size_t maxLength, bool masked);
    QPushButton* MakeButton(const char* name, QRect geometry);

    // Runs each time the dialog is shown.
    virtual void FormShow() {}

    void showEvent(QShowEvent* event) override;

private:
    Placement placement_;
};

// The text of an edit field in code page 1252.
std::string EditText(const QLineEdit* edit);
// A field's text as typed (UTF-8): a strong folder's password.
std::string TypedText(const QLineEdit* edit);
// A password field for a strong folder takes any character and as many as the rule can count;
// one for the given format only what code page 1252 holds, up to its field width.
void SetStrongPasswordField(QLineEdit* edit, bool strong);
// Applies the new strong password rule to the two fields as typed; on a refusal shows its
// message over owner, gives the faulty field the focus and returns false.
bool AcceptNewStrongPassword(QWidget* owner, QLineEdit* password, QLineEdit* confirmation);
// After a refused entry the user goes on where the fault is: the field takes the focus with its
// text selected, so that typing replaces it.
void FocusFaultyField(QLineEdit* field);

} // namespace bs
