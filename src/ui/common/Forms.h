// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's windows: the main window and every dialog, each created once at start-up and
// kept until the process ends. Forms reach each other through these pointers (null while a
// form does not exist, for instance in a test that makes only one dialog).
#include <string>

class QDialog;

namespace bs {

class TForm_Main;
class TForm_About;
class TForm_ChangeCreatePassword;
class TForm_CheckCreatePassword;
class TForm_ChangePassword;
class TForm_Crypting;
class TFormNewFolder;
class TForm_RecoverFolder;
class TForm_RecoveryKey;
class TForm_ReplaceFile;
class TForm_VerifyPassword;

struct AppForms {
    TForm_Main* Form_Main = nullptr;
    TForm_About* Form_About = nullptr;
    TForm_ChangeCreatePassword* Form_ChangeCreatePassword = nullptr;
    TForm_CheckCreatePassword* Form_CheckCreatePassword = nullptr;
    TForm_ChangePassword* Form_ChangePassword = nullptr;
    TForm_Crypting* Form_Crypting = nullptr;
    TFormNewFolder* Form_NewFolder = nullptr;
    TForm_RecoverFolder* Form_RecoverFolder = nullptr;
    TForm_RecoveryKey* Form_RecoveryKey = nullptr;
    TForm_ReplaceFile* Form_ReplaceFile = nullptr;
    QDialog* Form_Setup = nullptr; // the configuration dialog
    TForm_VerifyPassword* Form_VerifyPassword = nullptr;
};

AppForms& Forms();

// The application's title and help file.
struct ApplicationInfo {
    std::string Title;    // code page 1252
    std::string HelpFile; // the help file's name, later its full path
};
ApplicationInfo& Application();

} // namespace bs
