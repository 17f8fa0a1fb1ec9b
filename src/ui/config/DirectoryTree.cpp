// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/config/DirectoryTree.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <cctype>

#include "config/FolderRules.h"
#include "platform/PathMapping.h"
#include "platform/Platform.h"
#include "ui/common/UiText.h"

namespace bs {

// The prefix ends in exactly one slash, so startsWith(prefix_) matches only paths below the root.
// With a root of "/mnt/c", the prefix is "/mnt/c/", which leaves out "/mnt/cd". A root of "/"
// stays "/".
DirectoryTreeModel::DirectoryTreeModel(Platform& platform, char letter, QObject* parent)
    : QSortFilterProxyModel(parent), platform_(platform), letter_(letter),
      files_(new QFileSystemModel(this)) {
    hostRoot_ = QDir::cleanPath(QString::fromStdString(platform_.HostPath(DriveRoot(letter_))));
    prefix_ = hostRoot_.endsWith(QLatin1Char('/')) ? hostRoot_ : hostRoot_ + QLatin1Char('/');
    files_->setReadOnly(true);
    files_->setResolveSymlinks(false);
    // Dot-directories are ordinary directories for the program; DOS-hidden ones are left out
    // by the filter.
    files_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    files_->setRootPath(hostRoot_);
    setSourceModel(files_);
}

// "/" stands above every root but itself. Any other path must be followed in the root by a slash:
// for the root "/mnt/c", the path "/mnt" is an ancestor and "/mn" is not.
bool DirectoryTreeModel::IsAncestorOfRoot(const QString& hostPath) const {
    if (hostPath == QLatin1String("/"))
        return hostRoot_ != hostPath;
    return hostRoot_.startsWith(hostPath + QLatin1Char('/'));
}

// The root maps to DriveRoot(letter_), and a path outside the root maps to an empty string. For
// the prefix "/mnt/c/", the path "/mnt/c/a/b" gives DriveRoot, then ListingName("a"), a backslash,
// and ListingName("b").
std::string DirectoryTreeModel::DosPathOfHost(const QString& hostPath) const {
    std::string dos = DriveRoot(letter_);
    if (hostPath == hostRoot_)
        return dos;
    if (!hostPath.startsWith(prefix_))
        return {};
    const QStringList components = hostPath.mid(prefix_.size()).split(QLatin1Char('/'));
    for (int i = 0; i < components.size(); ++i) {
        if (i > 0)
            dos += '\\';
        dos += ListingName(components[i].toStdString());
    }
    return dos;
}

// The view starts at the root's parent so that the drive itself shows as a row. When the root is
// "/", the invalid index stands for the model's top.
QModelIndex DirectoryTreeModel::ViewRoot() const {
    if (hostRoot_ == QLatin1String("/"))
        return {};
    return mapFromSource(files_->index(QFileInfo(hostRoot_).absolutePath()));
}

QModelIndex DirectoryTreeModel::DriveEntry() const {
    return mapFromSource(files_->index(hostRoot_));
}

// An invalid index gives the same empty string as a path outside the drive.
std::string DirectoryTreeModel::DosPath(const QModelIndex& index) const {
    if (!index.isValid())
        return {};
    return DosPathOfHost(files_->filePath(mapToSource(index)));
}

// Only the first character is upper-cased, so a path matches only when letter_ is held in upper
// case. A text shorter than 3 characters, or an empty host path, gives no entry.
QModelIndex DirectoryTreeModel::EntryOf(const std::string& dosPath) const {
    if (dosPath.size() < 3 || std::toupper(static_cast<unsigned char>(dosPath[0])) != letter_)
        return {};
    const std::string host = platform_.HostPath(dosPath);
    if (host.empty())
        return {};
    const QModelIndex source = files_->index(QDir::cleanPath(QString::fromStdString(host)));
    if (!source.isValid())
        return {};
    const QModelIndex entry = mapFromSource(source);
    // Only an entry whose DOS path is the one asked for (the host name may not map back).
    return DosPath(entry) == NormalizeDirectoryPath(dosPath) ? entry : QModelIndex();
}

// Only column 0's display text and tooltip are replaced, and only for the root and the paths below
// it. The tooltip and the root's own row show the full DOS path; other rows show the ListingName
// of their last component. The root's ancestors keep the file model's names.
QVariant DirectoryTreeModel::data(const QModelIndex& index, int role) const {
    if (index.column() == 0 && (role == Qt::DisplayRole || role == Qt::ToolTipRole)) {
        const QString host = files_->filePath(mapToSource(index));
        if (host == hostRoot_ || host.startsWith(prefix_)) {
            if (role == Qt::ToolTipRole || host == hostRoot_)
                return Qs(DosPathOfHost(host));
            return Qs(ListingName(QFileInfo(host).fileName().toStdString()));
        }
    }
    return QSortFilterProxyModel::data(index, role);
}

// The root and its ancestors are always kept, or the view could not reach the drive. Paths outside
// the root are dropped. Below the root, a row stays only if it is a directory that is not hidden,
// and CheckDirectory does not report NotFullPath or DirectoryMissing. Any other rule result still
// shows the row.
bool DirectoryTreeModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const QString host = files_->filePath(files_->index(sourceRow, 0, sourceParent));
    if (host == hostRoot_ || IsAncestorOfRoot(host))
        return true;
    if (!host.startsWith(prefix_))
        return false;
    const std::string dos = DosPathOfHost(host);
    const int attributes = platform_.GetAttributes(dos);
    // A negative attribute value is taken as a failure to read the attributes, and the row is
    // dropped.
    if (attributes < 0 || !(attributes & faDirectory) || (attributes & faHidden))
        return false;
    const RuleResult result = CheckDirectory(platform_, dos, {}).result;
    return result != RuleResult::NotFullPath && result != RuleResult::DirectoryMissing;
}

} // namespace bs
