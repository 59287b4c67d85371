#include "QtPanelFilter.h"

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

} // namespace kit
