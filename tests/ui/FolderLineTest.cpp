// SPDX-License-Identifier: GPL-3.0-or-later
// The lines of the folder lists: a long name ends in "…" well before the format beside it, and
// the format column has one case style in every language.
#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>

#include "engine/Folders.h"
#include "lang/Catalogue.h"
#include "ui/common/FolderLine.h"
#include "ui/common/UiText.h"

namespace bs::test {
namespace {

// The columns of a drawn line that hold text (anything but the background).
std::vector<int> TextColumns(const QImage& line, const QColor& background) {
    std::vector<int> columns;
    for (int x = 0; x < line.width(); ++x)
        for (int y = 0; y < line.height(); ++y)
            if (line.pixelColor(x, y) != background) {
                columns.push_back(x);
                break;
            }
    return columns;
}

TEST(FolderLineTest, ALongNameEndsWellBeforeTheFormat) {
    QListWidget list;
    list.resize(300, 100);
    QStyleOptionViewItem option;
    option.palette = list.palette();
    option.state = QStyle::State_Enabled;
    const QRect rect(0, 0, 257, kFolderLineHeight);
    // A mask that keeps everything and a black state picture: only the texts are drawn.
    QImage mask(32, 16, QImage::Format_RGB32);
    mask.fill(Qt::white);
    QImage state(32, 16, QImage::Format_RGB32);
    state.fill(Qt::black);
    const QColor background = option.palette.color(QPalette::Base);
    auto draw = [&](std::string_view name, std::string_view format) {
        QImage line(rect.size(), QImage::Format_RGB32);
        QPainter canvas(&line);
        DrawFolderLine(canvas, rect, option, &list, mask, &state, name, format);
        return line;
    };
    const std::string name = "Quarterly reports, the final revision of the last year's accounts";
    const std::vector<int> format = TextColumns(draw("", "Strong"), background);
    ASSERT_FALSE(format.empty());
    const std::vector<int> both = TextColumns(draw(name, "Strong"), background);
    int nameRight = -1;
    for (int x : both)
        if (x < format.front())
            nameRight = x;
    ASSERT_GE(nameRight, 0);
    EXPECT_GE(format.front() - nameRight - 1, kFolderLineGap) << "the name runs up to the format";

    const QString shown = ShownFolderName(list.fontMetrics(), name, 150);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(list.fontMetrics().horizontalAdvance(shown), 150);
    EXPECT_EQ(ShownFolderName(list.fontMetrics(), "Photos", 150), QStringLiteral("Photos"));
}

// "Standard" beside "stark" read as two styles: the column starts every entry alike.
TEST(FolderLineTest, TheFormatColumnHasOneCaseStyleInEveryLanguage) {
    TFolder folder(EngineContext{}, "Archive", "00000001");
    for (Language language : kLanguages) {
        SelectLanguage(LanguageName(language));
        folder.Format = FolderFormat::Given;
        const QString given = Qs(FormatText(folder));
        folder.Format = FolderFormat::Strong;
        const QString strong = Qs(FormatText(folder));
        ASSERT_FALSE(given.isEmpty());
        ASSERT_FALSE(strong.isEmpty());
        EXPECT_EQ(given[0].isUpper(), strong[0].isUpper())
            << given.toStdString() << " / " << strong.toStdString();
        // The words stay the catalogue's.
        EXPECT_EQ(given.toLower(), Qs(Texts().Text_FormatGiven.Text()).toLower());
    }
    SelectLanguage("");
}

} // namespace
} // namespace bs::test
