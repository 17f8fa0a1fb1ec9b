// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/TextFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QVariant>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace bs {
namespace {

// The widest line of the text as drawn ("&&" is one ampersand, a lone "&" only underlines).
int DrawnWidth(const QWidget* control, QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QChar('&'));
    text.replace(QChar('\x01'), QChar('&'));
    const QFontMetrics metrics(control->font());
    int widest = 0;
    for (const QString& line : text.split(QChar('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

std::vector<QWidget*> ChildControls(QWidget* container) {
    std::vector<QWidget*> children;
    for (QObject* object : container->children())
        if (auto* child = qobject_cast<QWidget*>(object); child && !child->isWindow())
            children.push_back(child);
    return children;
}

bool SameRow(const QRect& a, const QRect& b) {
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

int WantedWidth(QWidget* control);

// A hidden tab widget does not lay out its pages (and then only the current one): each page
// gets the size of the tab widget's contents now, so that the pages' right edges are known.
void SizePages(QTabWidget* tabs) {
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(tabs);
    frame.rect = tabs->rect();
    frame.shape =
        tabs->tabShape() == QTabWidget::Rounded ? QTabBar::RoundedNorth : QTabBar::TriangularNorth;
    frame.lineWidth = tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs);
    frame.tabBarSize = tabs->tabBar()->sizeHint();
    const QRect contents =
        tabs->style()->subElementRect(QStyle::SE_TabWidgetTabContents, &frame, tabs);
    for (int i = 0; i < tabs->count(); ++i)
        tabs->widget(i)->resize(contents.size());
}

// How far a control's right edge lay from its parent's right edge as designed, before any
// fitting moved or stretched it: recorded on first sight.
constexpr char kRightGap[] = "bsDesignedRightGap";

int DesignedRightGap(QWidget* child, int parentWidth) {
    QVariant gap = child->property(kRightGap);
    if (!gap.isValid()) {
        gap = parentWidth - 1 - child->geometry().right();
        child->setProperty(kRightGap, gap);
    }
    return gap.toInt();
}

// The children of `container` follow it when it has grown (or narrowed) by `delta` to
// `newWidth`: those that kept to its right edge as designed keep to it, moved, or stretched
// when they start at the left column. A child that has already grown for its text reaches the
// edge too when it falls short of it.
void KeepToRightEdge(QWidget* container, int newWidth, int delta) {
    const std::vector<QWidget*> children = ChildControls(container);
    const int oldWidth = newWidth - delta;
    int gap = oldWidth;
    int leftColumn = oldWidth;
    for (QWidget* child : children) {
        leftColumn = std::min(leftColumn, child->x());
        gap = std::min(gap, std::max(DesignedRightGap(child, oldWidth), 0));
    }
    // Fields, lists and panels stretch; buttons move, and the buttons of their row that stand
    // close beside them on the left move along.
    std::vector<std::pair<QRect, int>> moved; // where a button was, and by how much it moved
    for (QWidget* child : children) {
        if (DesignedRightGap(child, oldWidth) > gap + 1)
            continue;
        const QRect r = child->geometry();
        const int shift = newWidth - 1 - DesignedRightGap(child, oldWidth) - r.right();
        if (shift == 0 || (delta > 0 && shift < 0))
            continue;
        if (r.left() <= std::max(gap, leftColumn) + 1 || !qobject_cast<QAbstractButton*>(child)) {
            child->resize(r.width() + shift, r.height());
        } else {
            child->move(r.x() + shift, r.y());
            moved.emplace_back(r, shift);
        }
    }
    constexpr int kButtonSpacing = 16;
    for (std::size_t i = 0; i < moved.size(); ++i) {
        const auto [was, shift] = moved[i];
        for (QWidget* child : children) {
            const QRect r = child->geometry();
            if (!qobject_cast<QAbstractButton*>(child) || !SameRow(r, was) ||
                r.right() >= was.left() || was.left() - r.right() > kButtonSpacing)
                continue;
            child->move(r.x() + shift, r.y());
            moved.emplace_back(r, shift);
        }
    }
}

// Records the designed right edges of every control of `form` before anything moves.
void RecordDesignedEdges(QWidget* form) {
    for (QTabWidget* tabs : form->findChildren<QTabWidget*>())
        SizePages(tabs);
    for (QWidget* control : form->findChildren<QWidget*>())
        if (!control->isWindow() && control->parentWidget())
            DesignedRightGap(control, control->parentWidget()->width());
}

// Grows (or, with a negative `delta`, narrows) `control` by `delta`, its children following
// (KeepToRightEdge); a tab widget's pages grow with it.
void Widen(QWidget* control, int delta) {
    if (delta == 0)
        return;
    const int width = control->width() + delta;
    if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
        SizePages(tabs);
        for (int i = 0; i < tabs->count(); ++i)
            KeepToRightEdge(tabs->widget(i), tabs->widget(i)->width() + delta, delta);
    } else {
        KeepToRightEdge(control, width, delta);
    }
    if (control->isWindow() && control->minimumWidth() == control->maximumWidth())
        control->setFixedWidth(width);
    else
        control->resize(width, control->height());
}

// Fits the children of `container` and returns the width it then needs.
int FitChildren(QWidget* container) {
    std::vector<QWidget*> children = ChildControls(container);
    int gap = container->width();
    for (QWidget* child : children)
        gap = std::min(gap, container->width() - 1 - child->geometry().right());
    gap = std::max(gap, 0);
    std::sort(children.begin(), children.end(),
              [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    std::map<const QWidget*, int> designedLeft;
    for (const QWidget* child : children)
        designedLeft[child] = child->x();
    // Moves `child` right by `shift`, with what stands to its right on its row.
    const auto push = [&](QWidget* child, int shift) {
        const QRect before = child->geometry();
        for (QWidget* other : children)
            if (other != child && other->x() > before.right() && SameRow(other->geometry(), before))
                other->move(other->x() + shift, other->y());
    };
    for (QWidget* child : children) {
        const int delta = WantedWidth(child) - child->width();
        if (delta <= 0)
            continue;
        push(child, delta);
        Widen(child, delta);
    }
    // A control pushed along its row left its column: the rest of the column follows, so that
    // the fields under one another stay aligned.
    std::map<int, int> columnShift;
    for (const QWidget* child : children) {
        const int shift = child->x() - designedLeft[child];
        if (shift > 0)
            columnShift[designedLeft[child]] = std::max(columnShift[designedLeft[child]], shift);
    }
    for (QWidget* child : children) {
        const auto column = columnShift.find(designedLeft[child]);
        if (column == columnShift.end())
            continue;
        const int missing = column->second - (child->x() - designedLeft[child]);
        if (missing <= 0)
            continue;
        push(child, missing);
        child->move(child->x() + missing, child->y());
    }
    int right = 0;
    for (QWidget* child : children)
        right = std::max(right, child->geometry().right() + 1);
    return std::max(container->width(), right + gap);
}

int WantedWidth(QWidget* control) {
    if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
        SizePages(tabs);
        int delta = 0;
        for (int i = 0; i < tabs->count(); ++i) {
            QWidget* page = tabs->widget(i);
            delta = std::max(delta, FitChildren(page) - page->width());
        }
        return tabs->width() + delta;
    }
    const int text = TextWidthNeeded(control);
    // Containers placed by hand (frames, group boxes, panels); widgets with a layout place
    // their own children.
    if (!control->layout() && !ChildControls(control).empty())
        return std::max(FitChildren(control), text);
    return std::max(control->width(), text);
}

} // namespace

int TextWidthNeeded(const QWidget* control) {
    const QStyle* style = control->style();
    if (auto* label = qobject_cast<const QLabel*>(control)) {
        if (label->text().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText)
            return 0;
        const QMargins m = label->contentsMargins();
        return DrawnWidth(label, label->text()) + m.left() + m.right() + 2 * label->margin();
    }
    if (auto* box = qobject_cast<const QCheckBox*>(control))
        return box->text().isEmpty() ? 0
                                     : style->pixelMetric(QStyle::PM_IndicatorWidth) +
                                           style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) +
                                           DrawnWidth(box, box->text()) + 2;
    if (auto* radio = qobject_cast<const QRadioButton*>(control))
        return radio->text().isEmpty()
                   ? 0
                   : style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                         style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing) +
                         DrawnWidth(radio, radio->text()) + 2;
    if (auto* button = qobject_cast<const QPushButton*>(control))
        return button->text().isEmpty() ? 0
                                        : DrawnWidth(button, button->text()) +
                                              2 * style->pixelMetric(QStyle::PM_ButtonMargin);
    if (auto* group = qobject_cast<const QGroupBox*>(control))
        return group->title().isEmpty() ? 0
                                        : DrawnWidth(group, group->title()) +
                                              2 * style->pixelMetric(QStyle::PM_LayoutLeftMargin);
    return 0;
}

int TitleWidthNeeded(const QWidget* window) {
    const QString title = window->windowTitle();
    if (title.isEmpty())
        return 0;
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The icon and the buttons are about as wide as the bar is high.
    const int bar =
        std::max(window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window),
                 metrics.height() + 8);
    const int padding = 2 * window->style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    return metrics.horizontalAdvance(title) + 4 * bar + padding;
}

void FitTexts(QWidget* form) {
    RecordDesignedEdges(form);
    const int wanted = FitChildren(form);
    // Only a dialog widens: the main window's size is the layout's own.
    if (qobject_cast<QDialog*>(form))
        Widen(form, std::max(wanted, TitleWidthNeeded(form)) - form->width());
}

void FitTitle(QWidget* dialog) {
    // The dialog is reused: a later, shorter title gives it its fitted width back.
    static constexpr char kFittedWidth[] = "bsFittedWidth";
    if (!dialog->property(kFittedWidth).isValid())
        dialog->setProperty(kFittedWidth, dialog->width());
    int wanted = TitleWidthNeeded(dialog);
    if (const QScreen* screen = dialog->screen())
        wanted = std::min(wanted, screen->availableGeometry().width());
    Widen(dialog, std::max(wanted, dialog->property(kFittedWidth).toInt()) - dialog->width());
}

} // namespace bs
