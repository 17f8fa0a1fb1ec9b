// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/Screenshots.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

#include "cipher/strong/RecoveryKey.h"
#include "common/DosDateTime.h"
#include "lang/GlobalTexts.h"
#include "ui/common/Forms.h"
#include "ui/config/NewFolder.h"
#include "ui/config/RecoveryKeyDialogs.h"
#include "ui/config/Verify.h"
#include "ui/main/About.h"
#include "ui/main/Cryptdlg.h"
#include "ui/main/Mainwin.h"
#include "ui/main/Replace.h"

namespace bs {
namespace {

// Saves the window as it is now into dir/name and says where.
void Save(QWidget* window, const QString& dir, const char* name) {
    // Pending layout and paint events run first, so the grab shows the window as it stands after
    // the last change.
    QCoreApplication::processEvents();
    const QString path = QDir(dir).filePath(QLatin1String(name));
    if (window->grab().save(path, "PNG"))
        std::printf("brackenshade: screenshot %s\n", path.toLocal8Bit().constData());
    else
        std::fprintf(stderr, "brackenshade: cannot write %s\n", path.toLocal8Bit().constData());
    // Flushed at once, so a reader of piped output sees each saved path as it is written.
    std::fflush(stdout);
}

// Shows a dialog without its own event loop, saves it and closes it as Cancel would.
void SaveDialog(QDialog* dialog, const QString& dir, const char* name) {
    // A dialog that was never made is skipped.
    if (!dialog)
        return;
    dialog->show();
    Save(dialog, dir, name);
    dialog->reject();
}

// Each dialog that exists is filled with sample values, shown, saved and closed through its
// reject; a missing form is skipped.
void SaveDialogs(const QString& dir) {
    const AppForms& forms = Forms();
    if (QDialog* setup = forms.Form_Setup) {
        setup->show();
        if (auto* pages = setup->findChild<QTabWidget*>(QStringLiteral("TabbedNotebook"))) {
            // Both pages are saved, and the first is selected again so the dialog opens on it as
            // before.
            pages->setCurrentIndex(0);
            Save(setup, dir, "setup-folders.png");
            pages->setCurrentIndex(1);
            Save(setup, dir, "setup-settings.png");
            pages->setCurrentIndex(0);
        }
        setup->reject();
    }
    if (TForm_VerifyPassword* verify = forms.Form_VerifyPassword) {
        verify->SetFolder("Photos");
        verify->show();
        verify->Edit_Password->setText(QStringLiteral("secret"));
        Save(verify, dir, "password.png");
        verify->reject();
    }
    SaveDialog(forms.Form_NewFolder, dir, "new-folder.png");
    if (TForm_Crypting* progress = forms.Form_Crypting) {
        // A run well under way: its 38th file, 312 MB of 734 MB after 25 seconds.
        const auto clock = progress->RunMilliseconds;
        progress->RunMilliseconds = [] { return std::int64_t(25000); };
        progress->SetCaption(Texts().Text_Encrypting.Text());
        progress->Show();
        // 734 << 20 is 734 MiB (769,654,784 bytes); the run starts at 0, then moves to 312 << 20
        // after the 38 directory calls, with the file gauge at 40 of 100.
        progress->SetRunProgress(0, std::int64_t(734) << 20);
        for (int file = 0; file < 38; ++file)
            progress->SetDirectory("C:\\Photos\\Holidays 2026\\The long walk along the northern "
                                   "coast\\Day 3 - from the lighthouse to the harbour");
        progress->SetFileName("holiday.jpg");
        progress->SetGaugeMax(100);
        progress->SetGaugePos(40);
        progress->SetRunProgress(std::int64_t(312) << 20, std::int64_t(734) << 20);
        Save(progress, dir, "progress.png");
        progress->Close();
        progress->RunMilliseconds = clock;
    }
    if (TForm_ReplaceFile* replace = forms.Form_ReplaceFile) {
        replace->SetFileName("notes.txt");
        // The copy on the disk is the larger and later one (18422 bytes against 17109), so both
        // version lines differ.
        replace->SetFiles({"C:\\Documents\\notes.txt", 18422,
                           PackDosDateTime(2026, 3, 14, 9, 26, 52), 17109,
                           PackDosDateTime(2026, 2, 2, 17, 45, 10)});
        SaveDialog(replace, dir, "replace.png");
    }
    SaveDialog(forms.Form_About, dir, "about.png");
    if (TForm_RecoveryKey* key = forms.Form_RecoveryKey) {
        // A key made for the picture only: it belongs to no folder.
        std::string text = strong::RecoveryKeyText(strong::NewRecoveryKey());
        key->SetKey("Photos", text);
        key->show();
        Save(key, dir, "recovery-key.png");
        key->CheckBox_WrittenDown->setChecked(true);
        key->reject();
    }
}

} // namespace

// The folder is made first if needed. The splash is saved 500 ms after start, while the splash is
// still up; once SplashEnded reports the normal layout, another 500 ms pass before the main window
// and then the dialogs are saved and the program ends.
void ArrangeScreenshots(TForm_Main* main, const QString& dir) {
    QDir().mkpath(dir);
    // Timers and the connection use main as context, so none of these fires after main has been
    // destroyed.
    QTimer::singleShot(500, main, [main, dir] { Save(main, dir, "splash.png"); });
    QObject::connect(main, &TForm_Main::SplashEnded, main, [main, dir] {
        QTimer::singleShot(500, main, [main, dir] {
            Save(main, dir, "main-window.png");
            SaveDialogs(dir);
            // exit(), not quit(): quit() first asks every window to close, and the main
            // window refuses (closing it sends the program to the tray).
            QCoreApplication::exit(0);
        });
    });
}

} // namespace bs
