// SPDX-License-Identifier: GPL-3.0-or-later
// Every text of every form fits its control in every language: a label's, button's, check
// box's or group box's text measured with the font the control really uses must not need more
// width than the control has, and a wrapped label must not need more height.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "config/Settings.h"
#include "lang/Catalogue.h"
#include "lang/GlobalTexts.h"
#include "ui/ProgramFixture.h"
#include "ui/common/Forms.h"
#include "ui/common/TextFit.h"
#include "ui/common/UiText.h"
#include "ui/config/ChangeCreatePassword.h"
#include "ui/config/CheckCreatePassword.h"
#include "ui/config/Chngpwd.h"
#include "ui/config/FirstMasterPassword.h"
#include "ui/config/NewFolder.h"
#include "ui/config/RecoveryKeyDialogs.h"
#include "ui/config/Verify.h"
#include "ui/main/About.h"
#include "ui/main/Cryptdlg.h"
#include "ui/main/Mainwin.h"
#include "ui/main/Replace.h"

namespace bs::test {
namespace {

// The text as drawn: "&&" is one ampersand, a single "&" only underlines.
QString Drawn(QString text) {
    // "&&" is parked as \x01 before the single ampersands are removed, so an escaped ampersand
    // survives. For example, "Save && &Quit" becomes "Save \x01 &Quit", then "Save \x01 Quit",
    // then "Save & Quit".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QChar('&'));
    text.replace(QChar('\x01'), QChar('&'));
    return text;
}

// The text is split at line breaks and only the widest line counts, measured in the control's own
// font. An empty text is one empty line, so it gives 0.
int TextWidth(const QWidget* control, const QString& text) {
    int widest = 0;
    for (const QString& line : Drawn(text).split(QChar('\n')))
        widest = std::max(widest, QFontMetrics(control->font()).horizontalAdvance(line));
    return widest;
}

// What is wrong with one control, or nothing.
std::string Cut(const QWidget* control) {
    // Each control type adds its own decorations to the text width to give the pixels it needs,
    // which are then compared with the control's width. A control of any other type leaves the
    // text empty, so it gives no complaint.
    const QStyle* style = control->style();
    int need = 0;
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(control)) {
        text = label->text();
        // Rich-text labels are skipped, because the plain measurement would count the markup as if
        // it were drawn text.
        if (text.isEmpty() || label->textFormat() == Qt::RichText)
            return {};
        // A wrapping label grows downward rather than sideways, so it is checked for height
        // instead of width. The height it needs at its current width comes from heightForWidth.
        if (label->wordWrap()) {
            const int height = label->heightForWidth(label->width());
            if (height > label->height())
                return "needs " + std::to_string(height) + " px of height, has " +
                       std::to_string(label->height());
            return {};
        }
        const QMargins m = label->contentsMargins();
        // The need is the widest line, plus the left and right contents margins, plus the label's
        // margin on both sides.
        need = TextWidth(label, text) + m.left() + m.right() + 2 * label->margin();
    } else if (auto* box = qobject_cast<const QCheckBox*>(control)) {
        text = box->text();
        // The need is the indicator, the spacing after it and the text. For example, with a 13 px
        // indicator, 4 px spacing and a 100 px text, the box needs 117 px.
        need = style->pixelMetric(QStyle::PM_IndicatorWidth) +
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) + TextWidth(box, text);
    } else if (auto* radio = qobject_cast<const QRadioButton*>(control)) {
        text = radio->text();
        need = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
               style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing) + TextWidth(radio, text);
    } else if (auto* button = qobject_cast<const QPushButton*>(control)) {
        text = button->text();
        // The style's button margin is counted on both sides of the caption.
        need = TextWidth(button, text) + 2 * style->pixelMetric(QStyle::PM_ButtonMargin);
    } else if (auto* group = qobject_cast<const QGroupBox*>(control)) {
        text = group->title();
        // The title is given the layout's left margin on each side.
        need = TextWidth(group, text) + 2 * style->pixelMetric(QStyle::PM_LayoutLeftMargin);
    }
    // An empty text never counts as cut, whatever the control's width.
    if (text.isEmpty() || need <= control->width())
        return {};
    return "\"" + text.toStdString() + "\" needs " + std::to_string(need) + " px, has " +
           std::to_string(control->width());
}

// Every control of the form (windows of their own excepted) whose text does not fit, also
// one that sticks out of its parent.
std::vector<std::string> CutTexts(QWidget* form) {
    // Each message is prefixed "form.control: " from the object names, so a failure names where to
    // look.
    std::vector<std::string> cuts;
    // findChildren searches recursively, so controls inside frames, group boxes and tab pages are
    // checked as well.
    for (QWidget* control : form->findChildren<QWidget*>()) {
        // A child that is a window of its own is skipped here; its width is not limited by this
        // form.
        if (control->isWindow())
            continue;
        const std::string where =
            form->objectName().toStdString() + "." + control->objectName().toStdString() + ": ";
        if (std::string cut = Cut(control); !cut.empty())
            cuts.push_back(where + cut);
        QWidget* parent = control->parentWidget();
        // A control already reported as cut, or one that has no parent or is hidden, skips the
        // placement checks below.
        if (!Cut(control).empty() || !parent || control->isHidden())
            continue;
        if (!(qobject_cast<QLabel*>(control) || qobject_cast<QAbstractButton*>(control) ||
              qobject_cast<QGroupBox*>(control)))
            continue;
        // geometry().right() is x + width - 1, so reaching the parent's width means at least one
        // pixel lies outside. For example, x 200 and width 101 in a 300 px parent give a right
        // edge of 300.
        if (control->geometry().right() >= parent->width())
            cuts.push_back(where + "sticks out of " + parent->objectName().toStdString());
        for (QObject* object : parent->children()) {
            auto* other = qobject_cast<QWidget*>(object);
            // Only siblings that are shown and whose "text" property measures wider than 0 take
            // part. The pointer comparison other < control lets only one of the two orderings
            // pass, so each overlapping pair is reported once.
            if (other && other != control && other < control && !other->isHidden() &&
                TextWidth(other, other->property("text").toString()) > 0 &&
                other->geometry().intersects(control->geometry()))
                cuts.push_back(where + "overlaps " + other->objectName().toStdString());
        }
    }
    return cuts;
}

// The fixture is parameterised by the language name given in INSTANTIATE_TEST_SUITE_P.
class TextFitTest : public ProgramTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TextFitTest, EveryTextOfEveryFormFits) {
    // The language must be chosen before Start, so the forms are built with its texts.
    languageName = GetParam();
    Start(60000);
    const AppForms& forms = Forms();
    std::vector<QWidget*> all = {forms.Form_Main,
                                 forms.Form_About,
                                 forms.Form_ChangeCreatePassword,
                                 forms.Form_CheckCreatePassword,
                                 forms.Form_ChangePassword,
                                 forms.Form_Crypting,
                                 forms.Form_NewFolder,
                                 forms.Form_ReplaceFile,
                                 forms.Form_Setup,
                                 forms.Form_VerifyPassword,
                                 forms.Form_RecoveryKey,
                                 forms.Form_RecoverFolder};
    // This form is not in the AppForms list, so it is built here and given its captions in the
    // chosen language before joining the others.
    TForm_FirstMasterPassword first(drives.Platform(), SettingsFilePath(drives.ConfigDir()));
    SetFormCaptions(&first, "TForm_FirstMasterPassword", program->ChosenLanguage());
    all.push_back(&first);

    std::vector<std::string> cuts;
    for (QWidget* form : all) {
        // A form that was not created stops the test here, before CutTexts would dereference it.
        ASSERT_NE(form, nullptr);
        const auto found = CutTexts(form);
        cuts.insert(cuts.end(), found.begin(), found.end());
    }
    // The command button carries either caption.
    TForm_Main& main = Main();
    for (const auto& caption :
         {main.Slots.Caption_EncryptButton.Text(), main.Slots.Caption_DecryptButton.Text()}) {
        // The button holds one caption at a time, so each is set in turn and measured. The button
        // must be wide enough for the longer of the two.
        main.Button_EncryptDecrypt->setText(Qs(caption));
        if (std::string cut = Cut(main.Button_EncryptDecrypt); !cut.empty())
            cuts.push_back("TForm_Main.Button_EncryptDecrypt: " + cut);
    }
    // All problems are collected first and compared with an empty list, so one failure shows every
    // cut of every form.
    EXPECT_EQ(cuts, std::vector<std::string>{});
}

// A window manager cuts a title that is wider than the title bar has room for: every window
// must be at least as wide as its title needs in the title bar's font, with room for the icon
// and the buttons.
std::string CutTitle(const QWidget* window) {
    // The need comes from TitleWidthNeeded and is compared with the window's present width.
    const int need = TitleWidthNeeded(window);
    if (need <= window->width())
        return {};
    return window->objectName().toStdString() + ": title \"" + window->windowTitle().toStdString() +
           "\" needs " + std::to_string(need) + " px, has " + std::to_string(window->width());
}

TEST_P(TextFitTest, EveryWindowTitleFits) {
    languageName = GetParam();
    // A folder is made over an existing directory, so that pressing the command button for it
    // opens its password prompt further down.
    ASSERT_TRUE(drives.MakeDirectory("C:\\reports"));
    MakeFolder("Quarterly reports", "password1", {"C:\\reports"}, true);
    Start(60000);
    const AppForms& forms = Forms();
    TForm_FirstMasterPassword first(drives.Platform(), SettingsFilePath(drives.ConfigDir()));
    SetFormCaptions(&first, "TForm_FirstMasterPassword", program->ChosenLanguage());
    std::vector<std::string> cuts;
    // Each entry is cast to QWidget*, so the braced list has one element type. Form_Crypting is
    // checked below with each of its captions.
    for (QWidget* form :
         {static_cast<QWidget*>(forms.Form_Main), static_cast<QWidget*>(forms.Form_About),
          static_cast<QWidget*>(forms.Form_ChangeCreatePassword),
          static_cast<QWidget*>(forms.Form_CheckCreatePassword),
          static_cast<QWidget*>(forms.Form_ChangePassword),
          static_cast<QWidget*>(forms.Form_NewFolder),
          static_cast<QWidget*>(forms.Form_ReplaceFile), static_cast<QWidget*>(forms.Form_Setup),
          static_cast<QWidget*>(forms.Form_RecoveryKey),
          static_cast<QWidget*>(forms.Form_RecoverFolder), static_cast<QWidget*>(&first)}) {
        ASSERT_NE(form, nullptr);
        // An empty title would pass CutTitle without measuring anything, so it is rejected first.
        ASSERT_FALSE(form->windowTitle().isEmpty()) << form->objectName().toStdString();
        if (std::string cut = CutTitle(form); !cut.empty())
            cuts.push_back(cut);
    }
    // The progress dialog's title names the operation.
    TForm_Crypting* progress = forms.Form_Crypting;
    ASSERT_NE(progress, nullptr);
    for (const auto& caption :
         {bs::Texts().Text_Encrypting.Text(), bs::Texts().Text_Decrypting.Text()}) {
        // The caption is set before measuring, because the title depends on which operation runs.
        progress->SetCaption(caption);
        if (std::string cut = CutTitle(progress); !cut.empty())
            cuts.push_back(cut);
    }
    // The password prompt's title names the folder.
    bool asked = false;
    // The handler is installed before the click that opens the prompt. It checks that the title
    // names the folder, records any cut and cancels the prompt.
    WhenModal([&](QWidget* dialog) {
        asked = true;
        EXPECT_TRUE(dialog->windowTitle().endsWith(QStringLiteral("Quarterly reports")));
        if (std::string cut = CutTitle(dialog); !cut.empty())
            cuts.push_back(cut);
        ClickButton(dialog, "Button_Cancel");
    });
    // Row 0 is selected so that the command button acts on the folder made above.
    Main().ListBox_Folders->setCurrentRow(0);
    Main().Button_EncryptDecrypt->click();
    // Without the prompt, its title check never runs and cuts would stay empty. This check makes
    // the test fail in that case.
    EXPECT_TRUE(asked);
    EXPECT_EQ(cuts, std::vector<std::string>{});
}

// The gaps are set up to be kept. Cancel's right edge is 117 + 75 - 1 = 191, 8 px inside the 200
// px dialog. OK ends at 36 + 75 - 1 = 110, 7 px before Cancel. The field also ends at 191. After
// widening, the buttons must move and the field must stretch so these gaps stay.
TEST(FitTitleTest, AReusedDialogFollowsItsTitleAndKeepsItsRightEdgeButtons) {
    QDialog dialog;
    dialog.setFixedSize(200, 100);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setGeometry(117, 70, 75, 25); // 8 px from the right edge
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setGeometry(36, 70, 75, 25); // beside it
    auto* field = new QLineEdit(&dialog);
    field->setGeometry(80, 30, 112, 21); // keeps to the right edge too
    dialog.setWindowTitle(QStringLiteral("Enter Password - A protected folder with a long name"));
    FitTitle(&dialog);
    EXPECT_GE(dialog.width(), TitleWidthNeeded(&dialog));
    EXPECT_GT(dialog.width(), 200);
    EXPECT_EQ(dialog.width() - 1 - cancel->geometry().right(), 8);
    EXPECT_EQ(cancel->x() - ok->geometry().right(), 7); // the buttons move together
    EXPECT_EQ(field->x(), 80);                          // the field stretches
    EXPECT_EQ(dialog.width() - 1 - field->geometry().right(), 8);
    // Equal minimum and maximum widths mean the widened dialog is still of a fixed size.
    EXPECT_EQ(dialog.minimumWidth(), dialog.maximumWidth()); // still of a fixed size

    // A short title on the same dialog must return it, and every control, to the 200 px layout it
    // had.
    dialog.setWindowTitle(QStringLiteral("Short"));
    FitTitle(&dialog);
    EXPECT_EQ(dialog.width(), 200);
    EXPECT_EQ(cancel->geometry(), QRect(117, 70, 75, 25));
    EXPECT_EQ(ok->geometry(), QRect(36, 70, 75, 25));
    EXPECT_EQ(field->geometry(), QRect(80, 30, 112, 21));
}

// Only the button in the lower panel is too narrow for its new caption. Widening it must widen the
// panel, the page and the dialog, while the upper panel keeps the same right edge.
TEST(FitTextsTest, PanelsStackedOnATabPageKeepOneRightEdge) {
    QDialog dialog;
    dialog.setFixedSize(300, 260);
    auto* tabs = new QTabWidget(&dialog);
    tabs->setGeometry(8, 8, 284, 200);
    auto* page = new QWidget();
    auto* other = new QWidget();
    tabs->addTab(page, QStringLiteral("Folders"));
    tabs->addTab(other, QStringLiteral("Settings"));
    auto* upper = new QFrame(page);
    upper->setGeometry(7, 8, 250, 60);
    auto* lower = new QFrame(page);
    lower->setGeometry(7, 76, 250, 100);
    auto* add = new QPushButton(lower);
    add->setGeometry(100, 10, 40, 25);
    add->setText(QStringLiteral("A much longer caption than before ->"));
    auto* options = new QFrame(other);
    options->setGeometry(7, 8, 250, 168);
    auto* box = new QCheckBox(QStringLiteral("An option"), options);
    box->setGeometry(10, 10, 200, 20);
    auto* under = new QCheckBox(QStringLiteral("Another option"), options);
    under->setGeometry(25, 40, 200, 20);
    auto* first =
        new QCheckBox(QStringLiteral("A first option that needs a lot more room"), options);
    first->setGeometry(10, 70, 200, 20);

    FitTexts(&dialog);
    // TextWidthNeeded is the same measure that FitTexts fits against.
    EXPECT_GE(add->width(), TextWidthNeeded(add));
    EXPECT_GT(lower->width(), 250);
    EXPECT_EQ(upper->geometry().right(), lower->geometry().right());
    EXPECT_GT(dialog.width(), 300);
    // The other page's panel grows with the pages; left-aligned boxes stay where they were.
    EXPECT_EQ(options->width(), lower->width());
    EXPECT_EQ(box->x(), 10);
    EXPECT_EQ(under->x(), 25);
}

// The 60 px labels are too narrow for the longer name, so the edits must move right. Both edits
// stay in one column, and so do both buttons.
TEST(FitTextsTest, FieldsUnderOneAnotherStayInOneColumn) {
    QDialog dialog;
    dialog.setFixedSize(300, 100);
    auto* name = new QLabel(QStringLiteral("A much longer name of the field:"), &dialog);
    name->setGeometry(8, 8, 60, 16);
    auto* nameEdit = new QLineEdit(&dialog);
    nameEdit->setGeometry(72, 6, 130, 21);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setGeometry(217, 6, 75, 25);
    auto* password = new QLabel(QStringLiteral("Password:"), &dialog);
    password->setGeometry(8, 40, 60, 16);
    auto* passwordEdit = new QLineEdit(&dialog);
    passwordEdit->setGeometry(72, 38, 130, 21);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setGeometry(217, 38, 75, 25);

    FitTexts(&dialog);
    EXPECT_GE(name->width(), TextWidthNeeded(name));
    EXPECT_GT(nameEdit->x(), 72);
    EXPECT_EQ(passwordEdit->x(), nameEdit->x());
    EXPECT_EQ(cancel->x(), ok->x());
    // The password edit still starts after its label ends and finishes before the Cancel button.
    EXPECT_GT(passwordEdit->x(), password->geometry().right());
    EXPECT_LT(passwordEdit->geometry().right(), cancel->x());
}

// The name generator returns the parameter itself, so each case is named by its language, for
// example EveryTextOfEveryFormFits/german.
INSTANTIATE_TEST_SUITE_P(FourLanguages, TextFitTest,
                         ::testing::Values("english", "dutch", "german", "spanish"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
} // namespace bs::test
