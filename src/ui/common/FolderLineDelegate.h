#pragma once
// Folder lists are owner-drawn: every line of a fixed height is drawn by its form's
// ListBox_FoldersDrawItem (the main window's list and the configuration dialog's).
#include <QPainter>
#include <QStyledItemDelegate>

namespace bs {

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

} // namespace bs
