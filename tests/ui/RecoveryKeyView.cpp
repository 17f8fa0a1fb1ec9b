// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/RecoveryKeyView.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

#include "cipher/strong/RecoveryKey.h"
#include "lang/Catalogue.h"
#include "ui/QtTestSupport.h"
#include "ui/config/RecoveryKeyDialogs.h"

namespace bs::test {

// One key is made up front and reused, so every language and layout is measured against the same
// text; the language is switched before each dialog is built so its captions are in that language.
void ExpectWholeRecoveryKeyInView() {
    const std::string text = strong::RecoveryKeyText(strong::NewRecoveryKey());
    for (const char* language : {"english", "dutch", "german", "spanish"}) {
        SCOPED_TRACE(language);
        SelectLanguage(language);
        // Both layouts are checked: with atOk true the Label_AtOk note is shown as well, which
        // takes extra room.
        for (const bool atOk : {false, true}) {
            TForm_RecoveryKey dialog;
            dialog.SetKey("Vault", text, atOk);
            dialog.show();
            // Lets the dialog lay itself out before any size or position below is read.
            QApplication::processEvents();
            auto* edit = Find<QLineEdit>(&dialog, "Edit_RecoveryKey");
            EXPECT_EQ(edit->text().toStdString(), text);
            EXPECT_EQ(TextCutOff(edit), "");
            for (QWidget* control : dialog.findChildren<QWidget*>()) {
                if (control->isVisible()) {
                    EXPECT_TRUE(dialog.rect().contains(control->geometry()))
                        << control->objectName().toStdString();
                }
            }
            EXPECT_TRUE(dialog.screen()->availableGeometry().contains(dialog.frameGeometry()))
                << dialog.frameGeometry().width() << " wide";
            // OK stays disabled until the tick is set, so the tick comes first; each dialog is
            // closed this way before the next one is made.
            dialog.CheckBox_WrittenDown->click();
            dialog.Button_OK->click();
        }
    }
    // Back to the default language, so later tests do not inherit the last one picked here.
    SelectLanguage("");
}

} // namespace bs::test
