// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/Replace.h"

#include <QLabel>
#include <QPushButton>

#include "engine/ReplaceDetails.h"
#include "lang/GlobalTexts.h"
#include "ui/common/FormFont.h"
#include "ui/common/Image.h"
#include "ui/common/MaskedDraw.h"
#include "ui/common/MessageBox.h"
#include "ui/common/Resources.h"
#include "ui/common/ScreenPlacement.h"
#include "ui/common/UiText.h"

namespace bs {
namespace {

// Plain text, so a file or path name holding characters that look like markup is shown as written,
// not read as rich text.
QLabel* MakeLabel(QWidget* parent, const char* name, QRect geometry) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TForm_ReplaceFile::TForm_ReplaceFile(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("TForm_ReplaceFile"));
    setFont(FormFont());
    // Fixed 411 by 174 pixels: every control below is placed at absolute coordinates inside this
    // area.
    setFixedSize(411, 174);

    Image_Replace = new TImage(this);
    Image_Replace->setObjectName(QStringLiteral("Image_Replace"));
    Image_Replace->setGeometry(16, 16, 49, 49);
    // Transparent around the pages: the dialog's own colour shows through.
    Image_Replace->SetPicture(LoadPicture("REPLACE"));

    Label_Replace = MakeLabel(this, "Label_Replace", QRect(80, 16, 321, 17));
    Label_FileName = MakeLabel(this, "Label_FileName", QRect(80, 36, 321, 13));
    Label_Path = MakeLabel(this, "Label_Path", QRect(80, 52, 321, 13));
    Label_OnDisk = MakeLabel(this, "Label_OnDisk", QRect(80, 72, 321, 13));
    Label_Archived = MakeLabel(this, "Label_Archived", QRect(80, 88, 321, 13));
    Label_ReplaceQuestion = MakeLabel(this, "Label_ReplaceQuestion", QRect(80, 108, 321, 25));

    // One entry per answer button: where its pointer is stored, its object name, its left edge and
    // the code done() returns. The loop gives all four the same top (141), width (78) and height
    // (24).
    struct Answer {
        QPushButton** button;
        const char* name;
        int left;
        int result;
    };
    const Answer answers[] = {{&Button_Yes, "Button_Yes", 54, mrYes},
                              {&Button_YesToAll, "Button_YesToAll", 143, mrYesToAll},
                              {&Button_No, "Button_No", 232, mrNo},
                              {&Button_Cancel, "Button_Cancel", 320, mrCancel}};
    for (const Answer& a : answers) {
        auto* button = new QPushButton(this);
        button->setObjectName(QLatin1String(a.name));
        button->setGeometry(a.left, 141, 78, 24);
        // Copied into a local and captured by value, because the answers array is gone once the
        // constructor returns and a capture of `a` would refer to it.
        const int result = a.result;
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        *a.button = button;
    }
    // Yes writes over the file on the disk, which may be the newer one: Enter answers No.
    Button_No->setDefault(true);
    // Tab goes left to right: Yes, Yes to all, No, Cancel.
    setTabOrder(Button_Yes, Button_YesToAll);
    setTabOrder(Button_YesToAll, Button_No);
    setTabOrder(Button_No, Button_Cancel);

    SetFormCaptions(this, "TForm_ReplaceFile", std::nullopt);
}

void TForm_ReplaceFile::SetFileName(const std::string& name) {
    Label_FileName->setText(Qs(name));
}

// The path is shortened in the middle to the label's width, so both its start and the file name
// stay visible; the whole path is in the tool tip. Each version line is the catalogue's text, a
// space, then DescribeVersion of the size and last write.
void TForm_ReplaceFile::SetFiles(const ReplaceDetails& details) {
    const QString path = Qs(details.path);
    Label_Path->setText(
        Label_Path->fontMetrics().elidedText(path, Qt::ElideMiddle, Label_Path->width()));
    Label_Path->setToolTip(path);
    const GlobalTexts& texts = Texts();
    Label_OnDisk->setText(Qs(texts.Text_ReplaceOnDisk.Text() + " " +
                             DescribeVersion(details.existingSize, details.existingTime)));
    Label_Archived->setText(Qs(texts.Text_ReplaceArchived.Text() + " " +
                               DescribeVersion(details.archivedSize, details.archivedTime)));
}

// Centred again on every run; focus goes to No, the default, so the keyboard starts on the answer
// that keeps the file. exec returns the code passed to done().
int TForm_ReplaceFile::ShowModal() {
    CentreOnScreen(this);
    Button_No->setFocus();
    return exec();
}

// Esc and the close box answer Cancel.
void TForm_ReplaceFile::reject() {
    // done(mrCancel) rather than QDialog's own reject, which would return 0, so the caller gets
    // the same code as from the Cancel button.
    done(mrCancel);
}

} // namespace bs
