// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Folder lists are owner-drawn (the main window's and the configuration dialog's): every line
// of a fixed height is drawn by its form's ListBox_FoldersDrawItem, which composes it with
// DrawFolderLine.
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStyledItemDelegate>
#include <string>
#include <string_view>

class QListWidget;

namespace bs {

class TFolder;

inline constexpr int kFolderLineHeight = 18;

template <class Form> class FolderLineDelegate : public QStyledItemDelegate {
public:
    FolderLineDelegate(Form* form, QObject* parent) : QStyledItemDelegate(parent), form_(form) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        form_->ListBox_FoldersDrawItem(*painter, index.row(), option.rect, option);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), kFolderLineHeight);
    }

private:
    Form* form_;
};

// One line of a folder list: the line's background, then (for a folder) the mask combined
// with AND and the state picture with OR at (4, 1) and the name at (30, 1), then the focus
// frame. The line is composed on a raster picture, where the raster operations work. Without
// a state picture only the background and the focus frame are drawn.
// The folder's format, when given, stands at the line's right end.
void DrawFolderLine(QPainter& canvas, const QRect& rect, const QStyleOptionViewItem& option,
                    QListWidget* list, const QImage& mask, const QImage* state,
                    std::string_view name, std::string_view format = {});

// Between a folder's name and its format at least this much room stays free.
inline constexpr int kFolderLineGap = 8;

// The name as a line with `width` pixels for it shows it: whole when it fits, else cut at the
// end with "…", never a letter cut in half and never running into the format beside it.
QString ShownFolderName(const QFontMetrics& metrics, std::string_view name, int width);

// The folder's format as folder lists show it, each entry starting with a capital letter.
std::string FormatText(const TFolder& folder);

} // namespace bs
