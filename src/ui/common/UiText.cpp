// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/UiText.h"

#include "ui/common/AccessKeys.h"
#include "ui/common/AccessibleNames.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QWidget>

#include "common/Cp1252.h"
#include "lang/Captions.h"
#include "ui/common/TextFit.h"

namespace bs {

// Converts in two steps: Cp1252ToUtf8 turns the code-page text into UTF-8, and
// QString::fromStdString reads that UTF-8.
QString Qs(std::string_view cp1252) {
    return QString::fromStdString(Cp1252ToUtf8(cp1252));
}

// The reverse of Qs: QString::toStdString gives UTF-8, which Utf8ToCp1252 then turns back into
// code page 1252.
std::string Cp(const QString& text) {
    return Utf8ToCp1252(text.toStdString());
}

namespace {

// Tries the control types in a fixed order: button, label, group box, action. Check boxes and
// radio buttons are QAbstractButtons, so they take the first branch. An object of any other type
// keeps its text, and no error is raised.
void SetControlText(QObject* control, const QString& text) {
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(text);
    else if (auto* action = qobject_cast<QAction*>(control))
        action->setText(text);
}

} // namespace

// Walks the whole caption table on each call and keeps only the entries of this owner. An entry
// whose control is not found under the form is skipped without a message.
void SetFormCaptions(QWidget* form, std::string_view owner, std::optional<Language> language,
                     const std::optional<std::string>& webSiteCaption) {
    for (const CaptionEntry& entry : Captions()) {
        if (entry.owner != owner)
            continue;
        std::string text = CaptionText(entry, language);
        // The web-site entry takes the caller's text in place of the table's, but only when a text
        // is given.
        if (entry.webSite && webSiteCaption)
            text = *webSiteCaption;
        const QString caption = Qs(text);
        // The name is built from the view's data and size, so the table's names need no
        // terminating null.
        const QString name =
            QString::fromUtf8(entry.control.data(), static_cast<qsizetype>(entry.control.size()));
        switch (entry.kind) {
        case CaptionKind::Window:
            form->setWindowTitle(caption);
            break;
        case CaptionKind::Control:
            if (QObject* control = form->findChild<QObject*>(name))
                SetControlText(control, caption);
            break;
        case CaptionKind::MenuItem:
            // A separator action is left as it is, even when an entry names it.
            if (auto* action = form->findChild<QAction*>(name); action && !action->isSeparator())
                action->setText(caption);
            break;
        case CaptionKind::Tab:
            if (auto* tabs = form->findChild<QTabWidget*>(name))
                tabs->setTabText(entry.tab, caption);
            break;
        }
    }
    // The order matters: every text is written before FitTexts measures the form, and the access
    // keys and accessible names are then worked out on the texts just written and fitted.
    FitTexts(form);
    MakeAccessKeysDistinct(form);
    NameControlsAfterTheirLabels(form);
}

} // namespace bs
