// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window as the configuration dialog's host: its folder set, the selection of its
// folder list, its state pictures and its help command.
#include "ui/config/Setupwin.h"

namespace bs {

class TForm_Main;

class TMainWindowSetupHost : public SetupHost {
public:
    explicit TMainWindowSetupHost(TForm_Main& main) : main_(main) {}

    const TFolderSet* FoldersToEdit() const override;
    int SelectedFolder() const override;
    void TakeFolders(std::unique_ptr<TFolderSet> folders, int selectedIndex) override;
    const QImage& LockedMaskBitmap() const override;
    const QImage& LockedBitmap() const override;
    const QImage& UnlockedBitmap() const override;
    void ShowHelp() override;

private:
    TForm_Main& main_;
};

} // namespace bs
