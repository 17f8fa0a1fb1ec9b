// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TForm_About: the product name, the version and an OK button, in the user-interface language
// (the product name and the version number stay as they are).
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace bs {

class TImage;

class TForm_About : public QDialog {
    Q_OBJECT
public:
    explicit TForm_About(QWidget* parent = nullptr);

    // Esc and the close box.
    void reject() override;

    QFrame* Panel;
    QLabel* Label_ProductName;
    QLabel* Label_Version;
    TImage* Image_Frond;
    QLabel* Label_Description;
    QLabel* Label_Toolkit;
    QPushButton* ButtonOk;

    // "Version " (in the language) followed by the program's version number from the build.
    static QString VersionLine();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The version line at the panel's right, on the name's baseline where there is room.
    void PlaceVersion();
};

} // namespace bs
