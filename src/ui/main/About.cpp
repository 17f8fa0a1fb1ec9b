// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/About.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include "lang/Catalogue.h"
#include "lang/GlobalTexts.h"
#include "ui/common/FormFont.h"
#include "ui/common/Image.h"
#include "ui/common/MaskedDraw.h"
#include "ui/common/MessageBox.h"
#include "ui/common/Resources.h"
#include "ui/common/ScreenPlacement.h"
#include "ui/common/UiText.h"

#ifndef BRACKENSHADE_VERSION
#error "BRACKENSHADE_VERSION (the program's version number) must be defined by the build"
#endif

namespace bs {

// Takes the language's version text and puts the build's version number in its placeholder; with
// no language loaded that text is empty, and the English line "Version " plus the number is built
// instead.
QString TForm_About::VersionLine() {
    const std::string line = Texts().Text_Version.Text();
    if (line.empty()) // no language: as designed
        return QStringLiteral("Version ") + QStringLiteral(BRACKENSHADE_VERSION);
    return Qs(FillPlaceholder(line, BRACKENSHADE_VERSION));
}

// A fixed 298 x 213 box whose frame keeps only a title and a close box; the version is placed here
// and again on each showing, once the language has been applied.
TForm_About::TForm_About(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("TForm_About"));
    setFont(FormFont());
    setFixedSize(298, 213);
    setWindowTitle(QStringLiteral("About"));

    // A raised inner bevel inside a lowered outer one.
    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setGeometry(8, 8, 281, 161);
    Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel->setLineWidth(1);
    // One pixel in on every side (281 - 2 = 279 wide, 161 - 2 = 159 high), so the raised bevel
    // sits just inside the sunken one.
    auto* inner = new QFrame(Panel);
    inner->setGeometry(1, 1, 279, 159);
    inner->setFrameStyle(QFrame::Panel | QFrame::Raised);
    inner->setLineWidth(1);

    const QFont title = FormFont(19, true);
    Label_ProductName = new QLabel(QStringLiteral("Brackenshade"), Panel);
    Label_ProductName->setObjectName(QStringLiteral("Label_ProductName"));
    Label_ProductName->setFont(title);
    Label_ProductName->move(8, 8);
    // adjustSize fits the label to its text in the title font, so the right and bottom edges that
    // PlaceVersion measures are the real ones.
    Label_ProductName->adjustSize();

    // The version, smaller, on the name's baseline at the panel's right: a substitute for the
    // title font may be much wider than the designed one, and the two must never meet.
    Label_Version = new QLabel(Panel);
    Label_Version->setObjectName(QStringLiteral("Label_Version"));
    Label_Version->setFont(FormFont(13, true));
    PlaceVersion();

    Image_Frond = new TImage(Panel);
    Image_Frond->setObjectName(QStringLiteral("Image_Frond"));
    Image_Frond->setGeometry(8, 40, 49, 78);
    Image_Frond->Stretch = true;
    Image_Frond->SetPicture(LoadBitmap("RAPANUI"));

    Label_Description = new QLabel(Panel);
    Label_Description->setObjectName(QStringLiteral("Label_Description"));
    Label_Description->setGeometry(68, 44, 204, 88);
    Label_Description->setWordWrap(true);
    Label_Description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label_Description->setText(QStringLiteral("Encrypts and decrypts protected folders: named "
                                              "sets of directories guarded by a password."));
    // The toolkit's version, the same in every language.
    Label_Toolkit = new QLabel(QStringLiteral("Qt %1").arg(QLatin1String(qVersion())), Panel);
    Label_Toolkit->setObjectName(QStringLiteral("Label_Toolkit"));
    Label_Toolkit->setGeometry(68, 136, 204, 16);

    ButtonOk = new QPushButton(QStringLiteral("OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setGeometry(104, 176, 73, 25);
    ButtonOk->setDefault(true);
    connect(ButtonOk, &QPushButton::clicked, this, [this] { done(mrOk); });
}

void TForm_About::reject() {
    done(mrCancel);
}

// Both labels share a baseline: the name's top (8) plus the title font's ascent, with the
// version's top at that baseline less its own ascent. With ascents of 18 and 12 the version's top
// is 26 - 12 = 14; its right edge stays 10 pixels inside the panel, so at a width of 90 in the
// 281-wide panel it starts at 271 - 90 = 181.
void TForm_About::PlaceVersion() {
    Label_Version->setText(VersionLine());
    Label_Version->adjustSize();
    const QFont title = Label_ProductName->font();
    const int baseline = 8 + QFontMetrics(title).ascent();
    const int versionRight = Panel->width() - 10;
    Label_Version->move(versionRight - Label_Version->width(),
                        baseline - QFontMetrics(Label_Version->font()).ascent());
    // The version needs an 8-pixel gap after the name's last column: if the name ends at 175, then
    // 183 > 181, and the version drops to the row just under the name, still right-aligned.
    if (Label_Version->x() < Label_ProductName->geometry().right() + 8) {
        // No room beside the name: below it, where the picture and description leave room.
        Label_Version->move(versionRight - Label_Version->width(),
                            Label_ProductName->geometry().bottom() + 1);
    }
}

// Only shows the program makes, not those the window system reports by itself (as on restoring a
// minimised window), re-place the version and centre the box.
void TForm_About::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        // The language is applied after the box is made.
        PlaceVersion();
        CentreOnScreen(this);
    }
    QDialog::showEvent(event);
}

} // namespace bs
