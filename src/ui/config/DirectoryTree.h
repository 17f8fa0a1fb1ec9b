// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The directory tree of one drive for the configuration dialog: the host directory that the
// drive stands for, shown with DOS names ("C:\" at the top). Directories that cannot be part of
// a protected folder are left out: hidden ones (the folder directory among them), and those
// whose DOS path is not a plain path or that the platform does not see as directories.
#include <QSortFilterProxyModel>
#include <string>

class QFileSystemModel;

namespace bs {

class Platform;

class DirectoryTreeModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    // letter must be a drive that the platform maps to a host directory.
    DirectoryTreeModel(Platform& platform, char letter, QObject* parent = nullptr);

    char Drive() const { return letter_; }
    const QString& HostRoot() const { return hostRoot_; }

    // The index a tree view shows as its root: the parent of the drive's entry.
    QModelIndex ViewRoot() const;
    // The drive's entry, "X:\".
    QModelIndex DriveEntry() const;
    // The DOS path of an entry; empty for an entry outside the drive.
    std::string DosPath(const QModelIndex& index) const;
    // The entry of a DOS path on this drive; invalid when the tree does not show it.
    QModelIndex EntryOf(const std::string& dosPath) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    std::string DosPathOfHost(const QString& hostPath) const;
    bool IsAncestorOfRoot(const QString& hostPath) const;

    Platform& platform_;
    char letter_;
    QString hostRoot_; // clean, absolute, no trailing slash unless it is "/"
    QString prefix_;   // hostRoot_ with one trailing slash
    QFileSystemModel* files_;
};

} // namespace bs
