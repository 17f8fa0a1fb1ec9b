// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/AccessKeys.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <vector>

namespace bs {
namespace {

// The position of the marking "&" ("&&" is a plain ampersand), or -1.
qsizetype MarkerAt(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QChar('&'))
            continue;
        if (text[i + 1] == QChar('&')) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

QChar KeyOf(const QString& text) {
    const qsizetype at = MarkerAt(text);
    return at < 0 ? QChar() : text[at + 1].toLower();
}

// The text without its marking "&", and where each character of it stood in the text.
QString Plain(const QString& text, qsizetype marker) {
    QString plain = text;
    if (marker >= 0)
        plain.remove(marker, 1);
    return plain;
}

// The caption with its "&" before the first free letter (word starts first); without one, the
// caption with no access key.
QString WithFreeKey(const QString& text, const QSet<QChar>& taken) {
    const QString plain = Plain(text, MarkerAt(text));
    auto isWordStart = [&plain](qsizetype i) { return i == 0 || !plain[i - 1].isLetterOrNumber(); };
    for (const bool wordStartsOnly : {true, false})
        for (qsizetype i = 0; i < plain.size(); ++i) {
            const QChar c = plain[i];
            if (c == QChar('&') || !c.isLetterOrNumber() || taken.contains(c.toLower()))
                continue;
            if (wordStartsOnly && !isWordStart(i))
                continue;
            QString moved = plain;
            moved.insert(i, QChar('&'));
            return moved;
        }
    return plain;
}

// A button's captions to choose from, as given and as their keys were made distinct, and the
// one shown.
constexpr char kChoices[] = "bsCaptionChoices";
constexpr char kDistinctChoices[] = "bsDistinctCaptionChoices";
constexpr char kShownChoice[] = "bsShownCaptionChoice";

struct Caption {
    int rank;  // lower keeps its key first
    int order; // the order the controls were made; one control's captions share it
    std::function<QString()> get;
    std::function<void(const QString&)> set;
};

} // namespace

void MakeAccessKeysDistinct(QWidget* window) {
    std::vector<Caption> captions;
    int order = 0;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (control->window() != window)
            continue;
        ++order;
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            auto* push = qobject_cast<QPushButton*>(button);
            const int rank = push && push->isDefault()          ? -1
                             : button->parentWidget() == window ? 0
                                                                : 1;
            const QStringList choices = button->property(kChoices).toStringList();
            if (choices.isEmpty()) {
                captions.push_back({rank, order, [button] { return button->text(); },
                                    [button](const QString& t) { button->setText(t); }});
                continue;
            }
            // Every caption the button may show, each from its text as given.
            button->setProperty(kDistinctChoices, choices);
            for (qsizetype i = 0; i < choices.size(); ++i)
                captions.push_back(
                    {rank, order,
                     [button, i] { return button->property(kDistinctChoices).toStringList()[i]; },
                     [button, i](const QString& t) {
                         QStringList distinct = button->property(kDistinctChoices).toStringList();
                         distinct[i] = t;
                         button->setProperty(kDistinctChoices, distinct);
                     }});
        } else if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
            for (int i = 0; i < tabs->count(); ++i)
                captions.push_back({2, order, [tabs, i] { return tabs->tabText(i); },
                                    [tabs, i](const QString& t) { tabs->setTabText(i, t); }});
        } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
            captions.push_back({3, order, [group] { return group->title(); },
                                [group](const QString& t) { group->setTitle(t); }});
        } else if (auto* label = qobject_cast<QLabel*>(control); label && label->buddy()) {
            // Only a label that leads to a control has an access key.
            captions.push_back({4, order, [label] { return label->text(); },
                                [label](const QString& t) { label->setText(t); }});
        }
    }
    std::stable_sort(captions.begin(), captions.end(), [](const Caption& a, const Caption& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.order < b.order;
    });
    // Each key and the control that holds it; the captions of one control may share a key,
    // as only one of them shows at a time.
    QHash<QChar, int> holder;
    std::vector<const Caption*> clashing;
    for (const Caption& caption : captions) {
        const QChar key = KeyOf(caption.get());
        if (key.isNull())
            continue;
        const auto held = holder.constFind(key);
        if (held == holder.cend())
            holder.insert(key, caption.order);
        else if (*held != caption.order)
            clashing.push_back(&caption);
    }
    // The keys that stay are all known before any caption moves: a moved key never takes the
    // letter of a control that comes later.
    for (const Caption* caption : clashing) {
        QSet<QChar> taken;
        for (auto it = holder.cbegin(); it != holder.cend(); ++it)
            if (it.value() != caption->order)
                taken.insert(it.key());
        const QString moved = WithFreeKey(caption->get(), taken);
        caption->set(moved);
        const QChar key = KeyOf(moved);
        if (!key.isNull() && !holder.contains(key))
            holder.insert(key, caption->order);
    }
    // The buttons with captions to choose from show theirs with its key now.
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->window() == window && button->property(kChoices).isValid())
            ShowCaptionChoice(button, button->property(kShownChoice).toInt());
}

void SetCaptionChoices(QAbstractButton* button, const QStringList& captions, int shown) {
    button->setProperty(kChoices, captions);
    button->setProperty(kShownChoice, shown);
    MakeAccessKeysDistinct(button->window());
}

void ShowCaptionChoice(QAbstractButton* button, int shown) {
    button->setProperty(kShownChoice, shown);
    const QStringList distinct = button->property(kDistinctChoices).toStringList();
    if (shown >= 0 && shown < distinct.size() && button->text() != distinct[shown])
        button->setText(distinct[shown]);
}

} // namespace bs
