// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/config/WriteFailure.h"

#include "common/Cp1252.h"
#include "config/Settings.h"
#include "lang/Catalogue.h"
#include "lang/GlobalTexts.h"
#include "ui/common/Forms.h"
#include "ui/common/MessageBox.h"

namespace bs {

std::string UnableToWriteText(const std::string& hostPath) {
    const std::string path = Utf8ToCp1252(hostPath);
    const std::string text = bs::Texts().Msg_UnableToWrite.Text();
    // Without a language every slot is empty; this message must still say what went wrong.
    return text.empty() ? UnableToWriteMessage(path) : FillPlaceholder(text, path);
}

void ReportUnableToWrite(QWidget* owner, const std::string& hostPath) {
    const std::string title = Application().Title.empty() ? "Brackenshade" : Application().Title;
    ShowMessage(owner, UnableToWriteText(hostPath), title, BoxIcon::Error);
}

} // namespace bs
