// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps out of an entry field every character that code page 1252 cannot hold, so what the user
// types is exactly what the program stores (a password never turns into "?" on its way in).
#include <QValidator>

class QLineEdit;

namespace bs {

class Cp1252Validator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// Adds the validator to an edit field.
void AcceptOnlyCp1252(QLineEdit* edit);

} // namespace bs
