// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TForm_ReplaceFile: asked by the decryption when a file it restores already exists. It shows
// the file's name and full path and both versions, the one on the disk and the encrypted one,
// by size and last write. Answers Yes (6), Yes to all (4), No (7) or Cancel (2); Esc and the
// close box give Cancel. No is the default button: Enter never replaces a file.
#include <QDialog>

#include "engine/EngineUi.h"

class QLabel;
class QPushButton;

namespace bs {

class TImage;

class TForm_ReplaceFile : public QDialog, public ReplacePrompt {
    Q_OBJECT
public:
    explicit TForm_ReplaceFile(QWidget* parent = nullptr);

    void SetFileName(const std::string& name) override;
    void SetFiles(const ReplaceDetails& details) override;
    int ShowModal() override;

    // Esc and the close box answer Cancel.
    void reject() override;

    TImage* Image_Replace;
    QLabel* Label_Replace;
    QLabel* Label_FileName;
    QLabel* Label_Path;     // the full path, shortened in the middle when it does not fit
    QLabel* Label_OnDisk;   // the file on the disk: size and last write
    QLabel* Label_Archived; // the encrypted file: size and last write
    QLabel* Label_ReplaceQuestion;
    QPushButton* Button_Yes;
    QPushButton* Button_YesToAll;
    QPushButton* Button_No;
    QPushButton* Button_Cancel;

protected:
};

} // namespace bs
