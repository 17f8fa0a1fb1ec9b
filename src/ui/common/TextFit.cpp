#include "ui/common/TextFit.h"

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
#include <QTabWidget>
#include <algorithm>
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

// Grows (or, with a negative `delta`, narrows) `control` by `delta`; of its children those that
// kept to its right edge keep to it (moved, or stretched when they also start at the left
// margin).
void Widen(QWidget* control, int delta) {
    if (delta == 0)
        return;
    const int oldWidth = control->width();
    if (!qobject_cast<QTabWidget*>(control)) {
        // Children already past the edge have grown or moved for their text; of the others,
        // those nearest the edge kept to it.
        const std::vector<QWidget*> children = ChildControls(control);
        const auto gapOf = [&](const QWidget* child) {
            return oldWidth - 1 - child->geometry().right();
        };
        int gap = oldWidth;
        for (QWidget* child : children)
            if (gapOf(child) >= 0)
                gap = std::min(gap, gapOf(child));
        for (QWidget* child : children) {
            const QRect r = child->geometry();
            if (gapOf(child) < 0 || gapOf(child) > gap + 1)
                continue;
            if (r.left() <= gap + 1)
                child->resize(r.width() + delta, r.height());
            else
                child->move(r.x() + delta, r.y());
        }
    }
    const int width = oldWidth + delta;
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
    for (QWidget* child : children) {
        const int delta = WantedWidth(child) - child->width();
        if (delta <= 0)
            continue;
        const QRect before = child->geometry();
        Widen(child, delta);
        for (QWidget* other : children)
            if (other != child && other->x() > before.right() && SameRow(other->geometry(), before))
                other->move(other->x() + delta, other->y());
    }
    int right = 0;
    for (QWidget* child : children)
        right = std::max(right, child->geometry().right() + 1);
    return std::max(container->width(), right + gap);
}

int WantedWidth(QWidget* control) {
    if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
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
