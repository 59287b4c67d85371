/*
 * Stands between a QFileSystemModel and the dialog's view: the session decides which rows pass,
 * and lessThan orders them. Over a source model of another kind, every row passes and the base
 * class does the rest.
 */
#include "QtPanelFilter.h"

#include <QFileInfo>
#include <QFileSystemModel>

#include "PanelSession.h"

namespace kit {

QtPanelFilter::QtPanelFilter(std::shared_ptr<PanelSession> session, QObject* parent)
    : QSortFilterProxyModel(parent)
    , session_(std::move(session))
{
}

bool QtPanelFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files == nullptr)
        return true;
    const QString path = files->filePath(files->index(sourceRow, 0, sourceParent));
    if (path.isEmpty())
        return true;
    return session_->Admits(path.toStdString());
}

QVariant QtPanelFilter::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files && index.column() == 1 && role == Qt::DisplayRole) {
        // `index` is the proxy's own and must be mapped first; lessThan is handed source indexes
        // already.
        const QFileInfo entry = files->fileInfo(mapToSource(index));
        // exists() follows the link, so false here means its target is gone.
        if (entry.isSymLink() && !entry.exists())
            return QVariant();
    }
    return QSortFilterProxyModel::data(index, role);
}

bool QtPanelFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files == nullptr)
        return QSortFilterProxyModel::lessThan(left, right);
    // Folders stay ahead of files whichever way the column is sorted.
    const bool leftFolder = files->isDir(left);
    const bool rightFolder = files->isDir(right);
    // A descending sort reverses this answer, so a folder must then count as the greater: file
    // left, folder right gives true, and the folder still comes first.
    if (leftFolder != rightFolder)
        return sortOrder() == Qt::AscendingOrder ? leftFolder : rightFolder;
    if (left.column() != 0)
        return QSortFilterProxyModel::lessThan(left, right);
    // Byte by byte, as the session lists them.
    return files->fileName(left).toStdString() < files->fileName(right).toStdString();
}

} // namespace kit
