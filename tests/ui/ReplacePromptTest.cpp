// SPDX-License-Identifier: GPL-3.0-or-later
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "common/DosDateTime.h"
#include "lang/Catalogue.h"
#include "ui/QtTestSupport.h"
#include "ui/common/Image.h"
#include "ui/main/Replace.h"

namespace bs::test {
namespace {

// Every case answers one prompt object, reused round after round, and expects its result code from
// ShowModal.
TEST(ReplacePromptTest, EachWayOfAnsweringGivesItsResult) {
    struct Case {
        const char* how;
        // Run from within the modal run with the dialog itself, since ShowModal only returns once
        // the dialog is answered.
        std::function<void(QWidget*)> answer;
        int result;
    } cases[] = {
        {"Yes", [](QWidget* d) { ClickButton(d, "Button_Yes"); }, rrYes},
        {"Yes to all", [](QWidget* d) { ClickButton(d, "Button_YesToAll"); }, rrYesToAll},
        {"No", [](QWidget* d) { ClickButton(d, "Button_No"); }, rrNo},
        {"Cancel", [](QWidget* d) { ClickButton(d, "Button_Cancel"); }, rrCancel},
        {"Esc", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); }, rrCancel},
        {"close box", [](QWidget* d) { d->close(); }, rrCancel},
        // Yes would write over the file on the disk, which may be the newer one.
        {"Enter", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Return); }, rrNo},
    };
    TForm_ReplaceFile prompt;
    // The cases go through the ReplacePrompt interface rather than the form, so the calls the rest
    // of the program makes are the ones tested.
    ReplacePrompt& seam = prompt;
    for (const Case& c : cases) {
        // Set again each round, so the label check below sees the name of this round.
        seam.SetFileName("report.doc");
        // The callback first checks that the modal dialog is this very prompt showing the name
        // just set, and only then answers it.
        WhenModal([&](QWidget* dialog) {
            EXPECT_EQ(dialog, &prompt);
            EXPECT_EQ(Find<QLabel>(dialog, "Label_FileName")->text(), QStringLiteral("report.doc"));
            c.answer(dialog);
        });
        // The how text names the failing case, since all seven share one loop.
        EXPECT_EQ(seam.ShowModal(), c.result) << c.how;
        // Every way of answering, including the close box, leaves the prompt hidden for the next
        // round.
        EXPECT_FALSE(prompt.isVisible());
    }
}

TEST(ReplacePromptTest, LayoutAndCaptions) {
    TForm_ReplaceFile prompt;
    // Exact designed pixel sizes and positions, so any layout change shows up here.
    EXPECT_EQ(prompt.size(), QSize(411, 174));
    EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Replace file"));
    EXPECT_EQ(prompt.Button_Yes->text(), QStringLiteral("&Yes"));
    EXPECT_EQ(prompt.Button_YesToAll->text(), QStringLiteral("Yes to &all"));
    EXPECT_EQ(prompt.Button_No->geometry(), QRect(232, 141, 78, 24));
    EXPECT_EQ(prompt.Label_Replace->text(),
              QStringLiteral("The directory already contains a file with the name"));
    // No being the default button is why Enter gives rrNo in the first test.
    EXPECT_TRUE(prompt.Button_No->isDefault());
    EXPECT_FALSE(prompt.Button_Yes->isDefault());
    // Tab goes from Yes straight to Yes to all.
    EXPECT_EQ(prompt.Button_Yes->nextInFocusChain(), prompt.Button_YesToAll);
}

// The full path and both versions, by size and last write; a path too long for its line is
// shortened in the middle, and shown whole as the line's tool tip.
TEST(ReplacePromptTest, ShowsThePathAndBothVersions) {
    // The expected texts below are English; the language is reset at the end of the test.
    SelectLanguage("english");
    TForm_ReplaceFile prompt;
    ReplacePrompt& seam = prompt;
    seam.SetFileName("report.doc");
    // The values go as path, size and time on the disk, then size and time encrypted, as the two
    // labels below show.
    seam.SetFiles({"C:\\Docs\\report.doc", 18422, PackDosDateTime(2026, 3, 14, 9, 26, 52), 17109,
                   PackDosDateTime(2026, 2, 2, 17, 45, 10)});
    EXPECT_EQ(prompt.Label_FileName->text(), QStringLiteral("report.doc"));
    EXPECT_EQ(prompt.Label_Path->text(), QStringLiteral("C:\\Docs\\report.doc"));
    EXPECT_EQ(prompt.Label_OnDisk->text(),
              QStringLiteral("On the disk: 18422 bytes, 2026-03-14 09:26:52"));
    EXPECT_EQ(prompt.Label_Archived->text(),
              QStringLiteral("Encrypted: 17109 bytes, 2026-02-02 17:45:10"));
    // A directory in the way is no plain file: no size, no time.
    seam.SetFiles({"C:\\Docs\\report.doc", -1, 0, 5, PackDosDateTime(2026, 2, 2, 17, 45, 10)});
    // A size of -1 on the disk gives a dash in place of size and time.
    EXPECT_EQ(prompt.Label_OnDisk->text(), QStringLiteral("On the disk: -"));

    // A 200-character directory makes the path far wider than the label, so it must be shortened.
    const std::string deep = "C:\\" + std::string(200, 'd') + "\\end.txt";
    seam.SetFiles({deep, 1, 0, 1, 0});
    const QString shown = prompt.Label_Path->text();
    // Start and end both survive, so only the middle was cut.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("C:\\ddd"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("end.txt"))) << shown.toStdString();
    // The shortened text, measured in the label's own font, fits the label's width.
    EXPECT_LE(prompt.Label_Path->fontMetrics().horizontalAdvance(shown),
              prompt.Label_Path->width());
    EXPECT_EQ(prompt.Label_Path->toolTip(), QString::fromStdString(deep));
    SelectLanguage("");
}

// The form is grabbed without being shown, and only the picture's corners and one point inside it
// are read.
TEST(ReplacePromptTest, ThePictureSitsOnTheDialogsOwnColour) {
    TForm_ReplaceFile prompt;
    const QImage shot = prompt.grab().toImage();
    const QRect picture = prompt.Image_Replace->geometry();
    const QColor face = prompt.palette().color(QPalette::Window);
    // The grab may hold more pixels than logical units; widget coordinates are multiplied by this
    // ratio, so at a ratio of 2 the point (10, 20) is read at pixel (20, 40).
    const qreal ratio = shot.devicePixelRatio();
    for (QPoint corner : {picture.topLeft(), picture.topRight(), picture.bottomLeft()}) {
        const QColor seen = shot.pixelColor((QPointF(corner) * ratio).toPoint());
        EXPECT_EQ(seen, face) << corner.x() << "," << corner.y();
        EXPECT_NE(seen, QColor(236, 233, 216)); // no square of its own around the pages
    }
    // The pages are drawn.
    EXPECT_NE(shot.pixelColor((QPointF(picture.topLeft() + QPoint(10, 20)) * ratio).toPoint()),
              face);
}

} // namespace
} // namespace bs::test
