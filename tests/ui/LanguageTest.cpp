// SPDX-License-Identifier: GPL-3.0-or-later
// The language step of the real start-up: the help file, every text slot and every caption of
// the main window, its tray menu and the dialogs, in each of the four languages and for names
// that select none.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/Cp1252.h"
#include "config/Settings.h"
#include "desktop/HelpRouter.h"
#include "desktop/HelpViewer.h"
#include "lang/Captions.h"
#include "lang/Catalogue.h"
#include "ui/ProgramFixture.h"
#include "ui/common/Forms.h"
#include "ui/config/ChangeCreatePassword.h"
#include "ui/config/CheckCreatePassword.h"
#include "ui/config/Chngpwd.h"
#include "ui/config/FirstMasterPassword.h"
#include "ui/config/NewFolder.h"
#include "ui/config/RecoveryKeyDialogs.h"
#include "ui/config/Setupwin.h"
#include "ui/config/Verify.h"
#include "ui/main/About.h"
#include "ui/main/Cryptdlg.h"
#include "ui/main/Replace.h"

namespace bs::test {
namespace {

// Differs from the address the build configures, so a web-site item that shows it got it from
// the start-up.
const std::string kWebSite = "https://www.brackenshade.example.net/start";

std::string ToCode(Language language) {
    switch (language) {
    case Language::Dutch:
        return "nl";
    case Language::German:
        return "de";
    case Language::Spanish:
        return "es";
    case Language::English:
        break;
    }
    return "";
}

QString ToQ(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// What a widget shows, as UTF-8 (readable when a comparison fails).
std::string U(const QString& text) {
    return text.toStdString();
}

// The form that a caption-table owner names, as the start-up made it; nullptr for a form that
// the start-up does not make (the first-run dialog comes only when it is needed).
QWidget* FormOf(std::string_view owner) {
    const AppForms& forms = Forms();
    if (owner == "TForm_Main")
        return forms.Form_Main;
    if (owner == "TForm_ChangePassword")
        return forms.Form_ChangePassword;
    if (owner == "TFormNewFolder")
        return forms.Form_NewFolder;
    if (owner == "TForm_ChangeCreatePassword")
        return forms.Form_ChangeCreatePassword;
    if (owner == "TForm_Setup")
        return forms.Form_Setup;
    if (owner == "TForm_ReplaceFile")
        return forms.Form_ReplaceFile;
    if (owner == "TForm_Crypting")
        return forms.Form_Crypting;
    if (owner == "TForm_VerifyPassword")
        return forms.Form_VerifyPassword;
    if (owner == "TForm_RecoveryKey")
        return forms.Form_RecoveryKey;
    if (owner == "TForm_RecoverFolder")
        return forms.Form_RecoverFolder;
    if (owner == "TForm_CheckCreatePassword")
        return forms.Form_CheckCreatePassword;
    if (owner == "TForm_About")
        return forms.Form_About;
    return nullptr;
}

// What the form shows where a caption-table entry points: the window title, the text of the
// one button, label or group box with that objectName, the one tray-menu item ("-" for a
// separator) or the notebook page's tab. Nothing when the control is missing, is not unique or
// shows no caption.
std::optional<std::string> ShownCaption(QWidget* form, const CaptionEntry& entry) {
    const QString name = ToQ(entry.control);
    switch (entry.kind) {
    case CaptionKind::Window:
        return U(form->windowTitle());
    case CaptionKind::MenuItem: {
        const QList<QAction*> items = form->findChildren<QAction*>(name);
        if (items.size() != 1)
            return std::nullopt;
        return items[0]->isSeparator() ? std::string("-") : U(items[0]->text());
    }
    case CaptionKind::Tab: {
        const QList<QTabWidget*> notebooks = form->findChildren<QTabWidget*>(name);
        if (notebooks.size() != 1 || entry.tab < 0 || entry.tab >= notebooks[0]->count())
            return std::nullopt;
        return U(notebooks[0]->tabText(entry.tab));
    }
    case CaptionKind::Control: {
        const QList<QObject*> controls = form->findChildren<QObject*>(name);
        if (controls.size() != 1)
            return std::nullopt;
        if (auto* button = qobject_cast<QAbstractButton*>(controls[0]))
            return U(button->text());
        if (auto* label = qobject_cast<QLabel*>(controls[0]))
            return U(label->text());
        if (auto* group = qobject_cast<QGroupBox*>(controls[0]))
            return U(group->title());
        return std::nullopt;
    }
    }
    return std::nullopt;
}

// The names of the slots that are empty (or, with `wantEmpty` false, that hold a text).
template <class Texts> std::vector<std::string> SlotsThatAre(const Texts& texts, bool wantEmpty) {
    std::vector<std::string> names;
    ForEachSlot(texts, [&](std::string_view name, const auto& slot) {
        if (slot.Text().empty() == wantEmpty)
            names.emplace_back(name);
    });
    return names;
}

// Every global and dialog slot that the language step writes, as "Owner.Slot", that is (or is
// not) empty.
std::vector<std::string> LanguageSlotsThatAre(bool wantEmpty) {
    const AppForms& forms = Forms();
    std::vector<std::string> names;
    const auto add = [&](std::string_view owner, const std::vector<std::string>& found) {
        for (const std::string& slot : found)
            names.push_back(std::string(owner) + "." + slot);
    };
    add("Global", SlotsThatAre(Texts(), wantEmpty));
    add("TForm_Main", SlotsThatAre(forms.Form_Main->Slots, wantEmpty));
    add("TForm_ChangePassword", SlotsThatAre(forms.Form_ChangePassword->Slots, wantEmpty));
    add("TForm_ChangeCreatePassword",
        SlotsThatAre(forms.Form_ChangeCreatePassword->Slots, wantEmpty));
    add("TForm_Setup", SlotsThatAre(static_cast<TForm_Setup*>(forms.Form_Setup)->Slots, wantEmpty));
    return names;
}

// A caption as it reads, without the "&" that marks its access key: the key may move to
// another letter of the same words where two controls of a window would share it.
std::string Words(std::string caption) {
    // "&&" is one ampersand: the loop steps over the one that stays.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i)
        if (caption[i] == '&')
            caption.erase(i, 1);
    return caption;
}

// Every caption of the table on the forms the start-up made, compared with what the language
// (none: the designed captions) gives, word for word; the web-site item shows `webSite` when
// it is given.
void ExpectCaptions(std::optional<Language> language, const std::optional<std::string>& webSite) {
    for (const CaptionEntry& entry : Captions()) {
        QWidget* form = FormOf(entry.owner);
        if (!form)
            continue;
        const std::string expected =
            entry.webSite && webSite ? *webSite : CaptionText(entry, language);
        const std::optional<std::string> shown = ShownCaption(form, entry);
        ASSERT_TRUE(shown) << CaptionKey(entry);
        EXPECT_EQ(Words(*shown), Words(Cp1252ToUtf8(expected))) << CaptionKey(entry);
    }
}

// The help file beside the program that runs.
std::string HelpFileBesideTheProgram() {
    return QCoreApplication::applicationDirPath().toStdString() + "/Brackenshade.chm";
}

// A sample of each language as the user reads it (UTF-8), for the forms and for a wrong
// folder password.
struct LanguageSample {
    const char* name;
    Language language;
    const char* helpButton;
    const char* setupButton;
    const char* aboutButton;
    const char* folderLabel;
    const char* decryptButton;
    const char* progressCancel;
    const char* replaceYes;
    const char* replaceYesToAll;
    const char* verifyCaption;
    const char* verifyPlease;
    const char* newFolderPassword;
    const char* settingsTab;
    const char* setupCaption;
    const char* trayAbout;
    const char* trayEncryptAll;
    const char* passwordTitle; // the folder password dialog for the folder "Archive"
    const char* wrongPassword;
    const char* wrongPasswordTitle;
};

const LanguageSample kSamples[] = {
    {.name = "english",
     .language = Language::English,
     .helpButton = "&Help",
     .setupButton = "&Configuration",
     .aboutButton = "&About",
     .folderLabel = "Protected &folders:",
     .decryptButton = "&Decrypt",
     .progressCancel = "&Cancel",
     .replaceYes = "&Yes",
     .replaceYesToAll = "Yes to &all",
     .verifyCaption = "Enter password ",
     .verifyPlease = "Enter the password to the folder:",
     .newFolderPassword = "&Password:",
     .settingsTab = "Brackenshade &Settings",
     .setupCaption = "Settings for Brackenshade",
     .trayAbout = "About",
     .trayEncryptAll = "Encrypt all folders",
     .passwordTitle = "Enter Password - Archive",
     .wrongPassword = "Wrong password entered!",
     .wrongPasswordTitle = "Wrong password"},
    {.name = "dutch",
     .language = Language::Dutch,
     .helpButton = "&Help",
     .setupButton = "&Configuratie",
     // The O is the command button's, whose other caption is "&Ontcijferen": About keeps
     // another letter whichever caption shows.
     .aboutButton = "Ov&er",
     .folderLabel = "&Beveiligde mappen:",
     .decryptButton = "&Ontcijferen",
     .progressCancel = "&Annuleer",
     .replaceYes = "&Ja",
     .replaceYesToAll = "Ja op a&lles",
     .verifyCaption = "Wachtwoord",
     .verifyPlease = "Voer het wachtwoord voor de map in:",
     .newFolderPassword = "&Wachtwoord:",
     .settingsTab = "Brackenshade &Instellingen",
     .setupCaption = "Instellingen voor Brackenshade",
     .trayAbout = "Over",
     .trayEncryptAll = "Versleutel alle mappen",
     .passwordTitle = "Wachtwoord Archive",
     .wrongPassword = "Verkeerd wachtwoord ingevoerd!",
     .wrongPasswordTitle = "Verkeerd wachtwoord"},
    {.name = "german",
     .language = Language::German,
     .helpButton = "&Hilfe",
     .setupButton = "&Konfiguration",
     .aboutButton = "&Über",
     .folderLabel = "Geschützte &Ordner:",
     .decryptButton = "&Entschlüsseln",
     .progressCancel = "&Abbrechen",
     .replaceYes = "&Ja",
     .replaceYesToAll = "Ja zu a&llen",
     .verifyCaption = "Kennwort - ",
     .verifyPlease = "Geben Sie das Kennwort für den Ordner ein:",
     .newFolderPassword = "&Kennwort:",
     .settingsTab = "Brackenshade&Einstellungen",
     .setupCaption = "Settings for Brackenshade",
     .trayAbout = "Über",
     .trayEncryptAll = "Alle Ordner verschlüsseln",
     .passwordTitle = "Kennwort - Archive",
     .wrongPassword = "Falsches Passwort eingegeben!",
     .wrongPasswordTitle = "Falsches Passwort"},
    {.name = "spanish",
     .language = Language::Spanish,
     .helpButton = "Ay&uda",
     .setupButton = "&Configuración",
     .aboutButton = "&Acerca de",
     .folderLabel = "Carpetas &protegidas:",
     .decryptButton = "&Desencriptar",
     .progressCancel = "&Cancelar",
     .replaceYes = "&Si",
     .replaceYesToAll = "Si a &todo",
     .verifyCaption = "Introduzca contraseña",
     .verifyPlease = "Introduzca la contraseña de la carpeta:",
     .newFolderPassword = "Con&traseña:",
     .settingsTab = "Brackenshade &Configuración",
     .setupCaption = "Configuración de Brackenshade",
     .trayAbout = "Aceca de",
     .trayEncryptAll = "Encriptar todas las carpetas",
     .passwordTitle = "Introduzca contraseña - Archive",
     .wrongPassword = "¡Introdujo una contraseña incorrecta!",
     .wrongPasswordTitle = "Contraseña incorrecta"},
};

void PrintTo(const LanguageSample& sample, std::ostream* out) {
    *out << sample.name;
}

class LanguageStartTest : public ProgramTest,
                          public ::testing::WithParamInterface<LanguageSample> {};

TEST_P(LanguageStartTest, TheProgramShowsItsFormsAndMessagesInTheLanguage) {
    const LanguageSample& sample = GetParam();
    ASSERT_TRUE(drives.WriteFile("C:\\archive\\letter.txt", "Dear reader"));
    MakeFolder("Archive", "password1", {"C:\\archive"}, true);
    languageName = sample.name;
    webSiteCaption = kWebSite;
    Start();
    ASSERT_EQ(program->ChosenLanguage(), sample.language);
    const AppForms& forms = Forms();
    TForm_Main& main = Main();

    EXPECT_EQ(Application().HelpFile, HelpFileBesideTheProgram());
    EXPECT_EQ(LanguageSlotsThatAre(true), std::vector<std::string>{});
    ExpectCaptions(sample.language, kWebSite);

    // A sample read off the real forms.
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Brackenshade"));
    EXPECT_EQ(U(main.Button_Help->text()), sample.helpButton);
    EXPECT_EQ(U(main.Button_Setup->text()), sample.setupButton);
    EXPECT_EQ(U(main.Button_About->text()), sample.aboutButton);
    EXPECT_EQ(U(main.Label_Folder->text()), sample.folderLabel);
    EXPECT_EQ(Cp1252ToUtf8(main.Slots.Caption_DecryptButton.Text()), sample.decryptButton);
    EXPECT_EQ(U(Find<QPushButton>(forms.Form_Crypting, "Button_Cancel")->text()),
              sample.progressCancel);
    EXPECT_EQ(U(Find<QPushButton>(forms.Form_ReplaceFile, "Button_Yes")->text()),
              sample.replaceYes);
    EXPECT_EQ(U(Find<QPushButton>(forms.Form_ReplaceFile, "Button_YesToAll")->text()),
              sample.replaceYesToAll);
    EXPECT_EQ(U(forms.Form_VerifyPassword->windowTitle()), sample.verifyCaption);
    EXPECT_EQ(U(Find<QLabel>(forms.Form_NewFolder, "Label_NewPassword")->text()),
              sample.newFolderPassword);
    auto* setup = static_cast<TForm_Setup*>(forms.Form_Setup);
    EXPECT_EQ(U(setup->windowTitle()), sample.setupCaption);
    EXPECT_EQ(Words(U(setup->TabbedNotebook->tabText(1))), Words(sample.settingsTab));
    EXPECT_EQ(U(main.About->text()), sample.trayAbout);
    EXPECT_EQ(U(main.EncryptAll->text()), sample.trayEncryptAll);
    EXPECT_EQ(U(main.InternetSite->text()), kWebSite);

    // The command on the encrypted folder, with a wrong password.
    WaitForFirstSplashEnd();
    main.TrayIcon1DblClick();
    QApplication::processEvents();
    ASSERT_EQ(main.ItemIndex(), 0);
    EXPECT_EQ(U(main.Button_EncryptDecrypt->text()), sample.decryptButton);
    WhenModal([&](QWidget* dialog) {
        EXPECT_EQ(U(dialog->windowTitle()), sample.passwordTitle);
        EXPECT_EQ(U(Find<QLabel>(dialog, "Label_Please")->text()), sample.verifyPlease);
        SetEditText(dialog, "Edit_Password", QStringLiteral("password2"));
        ClickButton(dialog, "Button_OK");
    });
    main.Button_EncryptDecrypt->click();
    EXPECT_FALSE(ModalActionPending());
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(Cp1252ToUtf8(boxes.messages[0].text), sample.wrongPassword);
    EXPECT_EQ(Cp1252ToUtf8(boxes.messages[0].caption), sample.wrongPasswordTitle);
}

// The texts this program added come in the language too: the first-run master-password dialog
// and its notice, and the notice that the desktop has no notification area.
TEST_P(LanguageStartTest, TheProgramsOwnDialogAndNoticesFollowTheLanguage) {
    const LanguageSample& sample = GetParam();
    FakeTrayInstaller noTray(false);
    const std::string settingsFile = SettingsFilePath(drives.ConfigDir());
    ASSERT_TRUE(
        drives.Platform().WriteProfileString(settingsFile, kSettingsSection, kPasswordKey, ""));
    const auto listing = CatalogueListing(sample.language);
    const auto text = [&](const std::string& key) {
        for (const auto& [name, value] : listing)
            if (name == key)
                return Cp1252ToUtf8(value);
        ADD_FAILURE() << "no " << key << " in the catalogue";
        return std::string();
    };
    WhenModal([&](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("TForm_FirstMasterPassword"));
        EXPECT_EQ(U(dialog->windowTitle()), text("TForm_FirstMasterPassword.Caption"));
        EXPECT_EQ(U(Find<QLabel>(dialog, "Label_Please")->text()),
                  text("TForm_FirstMasterPassword.Label_Please"));
        EXPECT_EQ(U(Find<QPushButton>(dialog, "Button_Cancel")->text()),
                  text("TForm_FirstMasterPassword.Button_Cancel"));
        ClickButton(dialog, "Button_Cancel");
    });
    languageName = sample.name;
    Start();
    EXPECT_FALSE(ModalActionPending());
    WaitForFirstSplashEnd();

    ASSERT_EQ(boxes.messages.size(), 2u);
    EXPECT_EQ(Cp1252ToUtf8(boxes.messages[0].text),
              text("TForm_FirstMasterPassword.Msg_NoMasterPassword"));
    EXPECT_EQ(Cp1252ToUtf8(boxes.messages[1].text), text("Global.Msg_NoSystemTray"));
    EXPECT_EQ(Cp1252ToUtf8(boxes.messages[1].caption), text("Global.Title_NoSystemTray"));
    EXPECT_FALSE(boxes.messages[1].modal);
}

// With no browser on the desktop at all, the help command and F1 open the program's own viewer
// on the right page, in the language of the user interface.
TEST_P(LanguageStartTest, HelpOpensInTheViewerWithoutABrowser) {
    const LanguageSample& sample = GetParam();
    QTemporaryDir emptyPath;
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    ::setenv("PATH", emptyPath.path().toLocal8Bit().constData(), 1);
    languageName = sample.name;
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    main.TrayIcon1DblClick();
    const std::string directory =
        sample.language == Language::English ? "help" : "help/" + ToCode(sample.language);

    main.Button_Help->click();
    THelpViewer& viewer = THelpViewer::Instance();
    EXPECT_TRUE(viewer.isVisible());
    const QUrl contents = viewer.CurrentPage();
    EXPECT_TRUE(contents.path().endsWith(QString::fromStdString("/" + directory + "/index.html")))
        << contents.toString().toStdString();
    THelpViewer::CloseInstance();

    // The offscreen platform activates no window: the router is told which form is active.
    THTMLhelpRouter* router = THTMLhelpRouter::Instance();
    ASSERT_NE(router, nullptr);
    router->ActiveForm = [&main] { return static_cast<QWidget*>(&main); };
    router->ActiveFormChange();
    QTest::keyClick(main.ListBox_Folders, Qt::Key_F1);
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(viewer.CurrentPage().fragment(), QStringLiteral("tray"));
    EXPECT_EQ(viewer.CurrentPage().path(), contents.path());
    THelpViewer::CloseInstance();
    ::setenv("PATH", savedPath.c_str(), 1);
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front().text;
}

INSTANTIATE_TEST_SUITE_P(FourLanguages, LanguageStartTest, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<LanguageSample>& info) {
                             return std::string(info.param.name);
                         });

// A name and the language it selects (none: the slots stay empty, the captions as designed).
struct NameCase {
    const char* label;
    std::string name;
    std::optional<Language> language;
};

const NameCase kNames[] = {
    {"MixedCaseEnglish", "EnGlIsH", Language::English},
    {"UpperCaseDutch", "DUTCH", Language::Dutch},
    {"CapitalisedGerman", "German", Language::German},
    {"MixedCaseSpanish", "sPANISH", Language::Spanish},
    {"LeadingSpace", " english", std::nullopt},
    {"TrailingSpace", "english ", std::nullopt},
    {"Abbreviation", "engl", std::nullopt},
    {"OtherWord", "klingon", std::nullopt},
    {"Empty", "", std::nullopt},
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << '"' << c.name << '"';
}

class LanguageNameTest : public ProgramTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(LanguageNameTest, TheNameSelectsTheLanguageOrNothing) {
    const NameCase& c = GetParam();
    languageName = c.name;
    webSiteCaption = kWebSite;
    Start(60000);
    EXPECT_EQ(program->ChosenLanguage(), c.language);
    // The help file is set whatever the name.
    EXPECT_EQ(Application().HelpFile, HelpFileBesideTheProgram());
    if (c.language) {
        EXPECT_EQ(LanguageSlotsThatAre(true), std::vector<std::string>{});
        ExpectCaptions(c.language, kWebSite);
    } else {
        EXPECT_EQ(LanguageSlotsThatAre(false), std::vector<std::string>{});
        // The designed captions, the web-site item included.
        ExpectCaptions(std::nullopt, std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, LanguageNameTest, ::testing::ValuesIn(kNames),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                             return std::string(info.param.label);
                         });

// The web-site caption passes through a short string: the item shows its first 255
// characters.
TEST_F(ProgramTest, TheWebSiteItemTakesAtMostAShortString) {
    const std::string address = "https://brackenshade.example.org/" + std::string(300, 'x');
    webSiteCaption = address;
    Start(60000);
    EXPECT_EQ(U(Main().InternetSite->text()), address.substr(0, 255));
    EXPECT_TRUE(Main().InternetSite->isVisible());
}

// A build without a web address shows no web-site item at all.
TEST_F(ProgramTest, WithoutAWebAddressThereIsNoWebSiteItem) {
    webSiteCaption = "";
    Start(60000);
    EXPECT_FALSE(Main().InternetSite->isVisible());
}

// A real start takes the language from the desktop's locale and the web-site item from the
// build configuration.
TEST(ProgramOptionsLanguage, ComeFromTheLocaleAndTheBuild) {
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    ::setenv("LC_ALL", "", 1);
    ::setenv("LC_MESSAGES", "de_AT.UTF-8", 1);
    ::setenv("LANG", "es_ES.UTF-8", 1);
    const ProgramOptions options = DefaultProgramOptions();
    EXPECT_EQ(options.languageName, "german");
    EXPECT_EQ(options.webSiteCaption, WebSiteCaption());
    for (const Saved& s : saved) {
        if (s.value)
            ::setenv(s.name, s.value->c_str(), 1);
        else
            ::unsetenv(s.name);
    }
}

// Every caption of the table reaches a control: its form has exactly one control, tray-menu
// item or notebook of that name, and it shows a caption. A misnamed control would otherwise
// keep its designed caption in every language without anyone noticing.
TEST_F(ProgramTest, EveryCaptionOfTheTableNamesAControlOnItsForm) {
    Start(60000);
    TForm_FirstMasterPassword firstRun(drives.Platform(), SettingsFilePath(drives.ConfigDir()));
    std::vector<std::string> owners;
    for (const CaptionEntry& entry : Captions()) {
        QWidget* form =
            entry.owner == "TForm_FirstMasterPassword" ? &firstRun : FormOf(entry.owner);
        ASSERT_NE(form, nullptr) << "no form " << entry.owner;
        EXPECT_TRUE(ShownCaption(form, entry).has_value()) << CaptionKey(entry);
        if (owners.empty() || owners.back() != entry.owner)
            owners.emplace_back(entry.owner);
    }
    // Every form that the language step translates has captions in the table.
    const std::vector<std::string> translated = {"TForm_Main",
                                                 "TForm_ChangePassword",
                                                 "TFormNewFolder",
                                                 "TForm_ChangeCreatePassword",
                                                 "TForm_Setup",
                                                 "TForm_ReplaceFile",
                                                 "TForm_Crypting",
                                                 "TForm_VerifyPassword",
                                                 "TForm_RecoveryKey",
                                                 "TForm_RecoverFolder",
                                                 "TForm_CheckCreatePassword",
                                                 "TForm_FirstMasterPassword",
                                                 "TForm_About"};
    for (const std::string& owner : translated)
        EXPECT_NE(std::find(owners.begin(), owners.end(), owner), owners.end()) << owner;
}

} // namespace
} // namespace bs::test
