#include "ui/common/FolderLine.h"

#include <QListWidget>
#include <QStyle>

#include "ui/common/MaskedDraw.h"
#include "ui/common/UiText.h"

namespace bs {

void DrawFolderLine(QPainter& canvas, const QRect& rect, const QStyleOptionViewItem& option,
                    QListWidget* list, const QImage& mask, const QImage* state,
                    std::string_view name) {
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& colours = option.palette;
    // The line has the pictures' pixel ratio: sharp pictures and text on a finer screen.
    const qreal ratio = mask.isNull() ? 1.0 : mask.devicePixelRatio();
    QImage line(rect.size() * ratio, QImage::Format_RGB32);
    line.setDevicePixelRatio(ratio);
    line.fill(colours.color(selected ? QPalette::Highlight : QPalette::Base));
    if (state) {
        const QPoint at(4, 1);
        CombineAnd(line, at, mask);
        CombineOr(line, at, *state);
        QPainter text(&line);
        text.setFont(list->font());
        text.setPen(colours.color(selected ? QPalette::HighlightedText : QPalette::Text));
        text.drawText(QRect(30, 1, rect.width() - 30, rect.height() - 1),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Qs(name));
    }
    canvas.drawImage(rect.topLeft(), line);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.backgroundColor = colours.color(selected ? QPalette::Highlight : QPalette::Base);
        list->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &canvas, list);
    }
}

} // namespace bs
