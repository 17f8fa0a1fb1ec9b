// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the pieces of the configuration dialog share: how its controls are made, the help
// contexts of its parts, and the folder facts its rules compare against.
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRect>
#include <string>
#include <vector>

#include "config/FolderRules.h"
#include "engine/Folders.h"
#include "engine/Foldset.h"

namespace bs::setup {

constexpr int kPathRole = Qt::UserRole; // ListBox_Selected: the DOS path, code page 1252

// Help contexts of the dialog's parts (the help router's table).
constexpr int kHelpConfiguration = 30;
constexpr int kHelpFolderList = 31;
constexpr int kHelpFolderEditor = 32;
constexpr int kHelpSettings = 33;
constexpr int kHelpMasterPasswordChange = 41;

template <class Widget> Widget* Make(QWidget* parent, const char* name, QRect geometry) {
    auto* widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

inline QPushButton* MakeButton(QWidget* parent, const char* name, QRect geometry) {
    auto* button = Make<QPushButton>(parent, name, geometry);
    button->setAutoDefault(false);
    return button;
}

inline QFrame* MakePanel(QWidget* parent, const char* name, QRect geometry) {
    auto* panel = Make<QFrame>(parent, name, geometry);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return panel;
}

inline QLabel* MakeLabel(QWidget* parent, const char* name, QRect geometry, QWidget* buddy) {
    auto* label = Make<QLabel>(parent, name, geometry);
    label->setBuddy(buddy);
    return label;
}

// The names, directories and file ids of the working copy's folders, for the folder rules.
inline std::vector<FolderInfo> InfoOf(const TFolderSet& set) {
    std::vector<FolderInfo> infos;
    infos.reserve(set.Folders.size());
    for (const TFolderSet::Item& item : set.Folders)
        infos.push_back({item.Folder->Name, item.Folder->Directories, item.Folder->FileId});
    return infos;
}

inline std::string SelectedPath(const QListWidgetItem* item) {
    return item->data(kPathRole).toByteArray().toStdString();
}

} // namespace bs::setup
