// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/FolderLine.h"

#include <QListWidget>
#include <QStyle>

#include <algorithm>

#include "engine/Folders.h"
#include "lang/GlobalTexts.h"
#include "ui/common/MaskedDraw.h"
#include "ui/common/UiText.h"

namespace bs {

void DrawFolderLine(QPainter& canvas, const QRect& rect, const QStyleOptionViewItem& option,
                    QListWidget* list, const QImage& mask, const QImage* state,
                    std::string_view name, std::string_view format) {
    // The selected state picks highlight or base colours for the background, the text and the
    // focus frame alike.
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& colours = option.palette;
    // The line has the pictures' pixel ratio: sharp pictures and text on a finer screen.
    const qreal ratio = mask.isNull() ? 1.0 : mask.devicePixelRatio();
    // The picture is sized in device pixels (a 200×18 line at ratio 2 is 400×36), while the ratio
    // set below keeps all drawing in logical coordinates.
    QImage line(rect.size() * ratio, QImage::Format_RGB32);
    line.setDevicePixelRatio(ratio);
    line.fill(colours.color(selected ? QPalette::Highlight : QPalette::Base));
    if (state) {
        const QPoint at(4, 1);
        // The mask goes in with AND before the state picture goes in with OR; the other order
        // would let AND clear the OR'ed picture.
        CombineAnd(line, at, mask);
        CombineOr(line, at, *state);
        QPainter text(&line);
        text.setFont(list->font());
        text.setPen(colours.color(selected ? QPalette::HighlightedText : QPalette::Text));
        int formatWidth = 0;
        // The format is drawn first, right-aligned in the same box as the name, so that its width
        // plus the gap is known before the name's room is worked out.
        if (!format.empty()) {
            const QString shown = Qs(format);
            formatWidth = text.fontMetrics().horizontalAdvance(shown) + kFolderLineGap;
            text.drawText(QRect(30, 1, rect.width() - 34, rect.height() - 1),
                          Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, shown);
        }
        // A 200-pixel line with a 40-pixel format gets formatWidth 48 and leaves 200 − 34 − 48 =
        // 118 for the name; on a very narrow line the room is held at 0.
        const int nameWidth = std::max(0, rect.width() - 34 - formatWidth);
        text.drawText(QRect(30, 1, nameWidth, rect.height() - 1),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      ShownFolderName(text.fontMetrics(), name, nameWidth));
    }
    // The finished line is drawn in one piece at the item's corner; the focus frame follows on top
    // of it.
    canvas.drawImage(rect.topLeft(), line);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Only the QStyleOption part (rect, state, palette) is copied into the focus option.
        focus.QStyleOption::operator=(option);
        focus.backgroundColor = colours.color(selected ? QPalette::Highlight : QPalette::Base);
        list->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &canvas, list);
    }
}

QString ShownFolderName(const QFontMetrics& metrics, std::string_view name, int width) {
    // elidedText cuts at whole characters and ends with "…" when the name does not fit.
    return metrics.elidedText(Qs(name), Qt::ElideRight, width);
}

std::string FormatText(const TFolder& folder) {
    // The catalogue text is code page 1252; it goes through QString so that toUpper handles
    // letters beyond ASCII, then back.
    std::string text = folder.Format == FolderFormat::Strong ? Texts().Text_FormatStrong.Text()
                                                             : Texts().Text_FormatGiven.Text();
    // One style in every language: the catalogue has "Standard" beside "stark" in German, so
    // the column starts each entry with a capital letter, as a column's entries do.
    if (!text.empty()) {
        const QString shown = Qs(text);
        // "stark" becomes "Stark"; an empty text is left as it is.
        text = Cp(shown.left(1).toUpper() + shown.mid(1));
    }
    return text;
}

} // namespace bs
