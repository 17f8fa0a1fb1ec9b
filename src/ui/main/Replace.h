#pragma once
// TForm_ReplaceFile: asked by the decryption when a file it restores already exists. Answers
// Yes (6), Yes to all (4), No (7) or Cancel (2); Esc and the close box give Cancel.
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
    int ShowModal() override;

    // Esc and the close box answer Cancel.
    void reject() override;

    TImage* Image_Replace;
    QLabel* Label_Replace;
    QLabel* Label_FileName;
    QLabel* Label_ReplaceQuestion;
    QPushButton* Button_Yes;
    QPushButton* Button_YesToAll;
    QPushButton* Button_No;
    QPushButton* Button_Cancel;

protected:
};

} // namespace bs
