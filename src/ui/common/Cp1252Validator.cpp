// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/Cp1252Validator.h"

#include <QLineEdit>

#include "common/Cp1252.h"

namespace bs {

QValidator::State Cp1252Validator::validate(QString& input, int&) const {
    // Any NUL or character without a code page 1252 byte rejects the whole text, so it never
    // enters the field; every other text, the empty one too, is Acceptable.
    for (char32_t c : input.toStdU32String()) {
        char byte = 0;
        if (c == 0 || !UnicodeToCp1252(c, byte))
            return Invalid;
    }
    return Acceptable;
}

void AcceptOnlyCp1252(QLineEdit* edit) {
    // The edit is the validator's parent, so the validator is deleted with it.
    edit->setValidator(new Cp1252Validator(edit));
}

} // namespace bs
