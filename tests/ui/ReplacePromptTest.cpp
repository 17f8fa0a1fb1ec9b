#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/QtTestSupport.h"
#include "ui/common/Image.h"
#include "ui/main/Replace.h"

namespace bs::test {
namespace {

TEST(ReplacePromptTest, EachWayOfAnsweringGivesItsResult) {
    struct Case {
        const char* how;
        std::function<void(QWidget*)> answer;
        int result;
    } cases[] = {
        {"Yes", [](QWidget* d) { ClickButton(d, "Button_Yes"); }, rrYes},
        {"Yes to all", [](QWidget* d) { ClickButton(d, "Button_YesToAll"); }, rrYesToAll},
        {"No", [](QWidget* d) { ClickButton(d, "Button_No"); }, rrNo},
        {"Cancel", [](QWidget* d) { ClickButton(d, "Button_Cancel"); }, rrCancel},
        {"Esc", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); }, rrCancel},
        {"close box", [](QWidget* d) { d->close(); }, rrCancel},
        {"Enter", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Return); }, rrYes},
    };
    TForm_ReplaceFile prompt;
    ReplacePrompt& seam = prompt;
    for (const Case& c : cases) {
        seam.SetFileName("report.doc");
        WhenModal([&](QWidget* dialog) {
            EXPECT_EQ(dialog, &prompt);
            EXPECT_EQ(Find<QLabel>(dialog, "Label_FileName")->text(), QStringLiteral("report.doc"));
            c.answer(dialog);
        });
        EXPECT_EQ(seam.ShowModal(), c.result) << c.how;
        EXPECT_FALSE(prompt.isVisible());
    }
}

TEST(ReplacePromptTest, LayoutAndCaptions) {
    TForm_ReplaceFile prompt;
    EXPECT_EQ(prompt.size(), QSize(411, 130));
    EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Replace file"));
    EXPECT_EQ(prompt.Button_Yes->text(), QStringLiteral("&Yes"));
    EXPECT_EQ(prompt.Button_YesToAll->text(), QStringLiteral("Yes to &all"));
    EXPECT_EQ(prompt.Button_No->geometry(), QRect(232, 97, 78, 24));
    EXPECT_EQ(prompt.Label_Replace->text(),
              QStringLiteral("The directory already contains a file with the name"));
    EXPECT_TRUE(prompt.Button_Yes->isDefault());
    EXPECT_EQ(prompt.Button_Yes->nextInFocusChain(), prompt.Button_YesToAll);
}

TEST(ReplacePromptTest, ThePictureSitsOnTheDialogsOwnColour) {
    TForm_ReplaceFile prompt;
    const QImage shot = prompt.grab().toImage();
    const QRect picture = prompt.Image_Replace->geometry();
    const QColor face = prompt.palette().color(QPalette::Window);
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
