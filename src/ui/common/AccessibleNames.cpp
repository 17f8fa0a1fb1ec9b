// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/AccessibleNames.h"

#include <QLabel>
#include <QWidget>

namespace bs {
namespace {

// Marks a name that came from a label, so that a later language replaces it while a name given
// on purpose stays.
constexpr char kNamedByLabel[] = "bsNamedByLabel";

QString NameFromCaption(QString caption) {
    for (qsizetype i = 0; i < caption.size(); ++i)
        if (caption[i] == QLatin1Char('&'))
            caption.remove(i, 1); // "&&" leaves one "&"
    caption = caption.trimmed();
    while (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption.trimmed();
}

} // namespace

void NameControlsAfterTheirLabels(QWidget* form) {
    for (QLabel* label : form->findChildren<QLabel*>()) {
        QWidget* control = label->buddy();
        if (!control || control->window() != form)
            continue;
        if (!control->accessibleName().isEmpty() && !control->property(kNamedByLabel).toBool())
            continue;
        control->setAccessibleName(NameFromCaption(label->text()));
        control->setProperty(kNamedByLabel, true);
    }
}

} // namespace bs
