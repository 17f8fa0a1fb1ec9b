// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/ApplyLanguage.h"

#include <QWidget>
#include <filesystem>
#include <optional>
#include <system_error>

#include "common/ShortString.h"
#include "lang/Catalogue.h"
#include "ui/common/Forms.h"
#include "ui/common/UiText.h"
#include "ui/config/ChangeCreatePassword.h"
#include "ui/config/CheckCreatePassword.h"
#include "ui/config/Chngpwd.h"
#include "ui/config/NewFolder.h"
#include "ui/config/RecoveryKeyDialogs.h"
#include "ui/config/Setupwin.h"
#include "ui/config/Verify.h"
#include "ui/main/About.h"
#include "ui/main/Cryptdlg.h"
#include "ui/main/Mainwin.h"
#include "ui/main/Replace.h"

namespace bs {
namespace {

// The running program's file, as the kernel names it; empty when it cannot be read.
std::string ProgramFile() {
    std::error_code error;
    const std::filesystem::path file = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : file.string();
}

// The text slots of every form that keeps its own, and the global ones.
void FillSlots(std::optional<Language> language, AppForms& forms) {
    ApplyTexts(language, Texts());
    if (forms.Form_Main)
        ApplyTexts(language, forms.Form_Main->Slots);
    if (forms.Form_ChangePassword)
        ApplyTexts(language, forms.Form_ChangePassword->Slots);
    if (forms.Form_ChangeCreatePassword)
        ApplyTexts(language, forms.Form_ChangeCreatePassword->Slots);
    if (auto* setup = qobject_cast<TForm_Setup*>(forms.Form_Setup)) {
        ApplyTexts(language, setup->Slots);
        setup->TextLanguage = language;
    }
}

void SetCaptions(QWidget* form, std::string_view owner, Language language,
                 const std::optional<std::string>& webSiteCaption = std::nullopt) {
    if (form)
        SetFormCaptions(form, owner, language, webSiteCaption);
}

} // namespace

std::string ProgramHelpFile() {
    const std::string file = ProgramFile();
    const std::size_t slash = file.rfind('/');
    const std::string directory =
        slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    return directory + "Brackenshade.chm";
}

void ApplyLanguage(std::string_view languageName, std::string_view webSiteCaption) {
    // 1. Both arguments as short strings.
    const std::string name = Short(languageName);
    const std::string webSite = Short(webSiteCaption);

    // 2. The help file lies beside the program, whatever the language.
    Application().HelpFile = ProgramHelpFile();

    // 3. and 4. Only A-Z are folded to lower case, then the name must equal "english",
    // "dutch", "german" or "spanish" exactly, tried in that order.
    const std::optional<Language> language = LanguageFromName(name);
    AppForms& forms = Forms();
    if (!language) {
        // The slots are still empty at start-up; they are emptied all the same, so that an
        // unknown name never leaves another language's texts behind. The captions stay as
        // the forms were designed.
        FillSlots(std::nullopt, forms);
        return;
    }

    // 5. Every slot and every caption in the chosen language.
    FillSlots(language, forms);
    if (forms.Form_Main)
        forms.Form_Main->SetCommandCaptions();
    SetCaptions(forms.Form_Main, "TForm_Main", *language, webSite);
    SetCaptions(forms.Form_ChangePassword, "TForm_ChangePassword", *language);
    SetCaptions(forms.Form_NewFolder, "TFormNewFolder", *language);
    SetCaptions(forms.Form_ChangeCreatePassword, "TForm_ChangeCreatePassword", *language);
    SetCaptions(forms.Form_Setup, "TForm_Setup", *language);
    SetCaptions(forms.Form_ReplaceFile, "TForm_ReplaceFile", *language);
    SetCaptions(forms.Form_Crypting, "TForm_Crypting", *language);
    SetCaptions(forms.Form_VerifyPassword, "TForm_VerifyPassword", *language);
    SetCaptions(forms.Form_RecoveryKey, "TForm_RecoveryKey", *language);
    SetCaptions(forms.Form_RecoverFolder, "TForm_RecoverFolder", *language);
    SetCaptions(forms.Form_CheckCreatePassword, "TForm_CheckCreatePassword", *language);
    SetCaptions(forms.Form_About, "TForm_About", *language);
}

} // namespace bs
