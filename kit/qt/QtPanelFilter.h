#pragma once
// Lists in a file dialog only the entries that the panel's filter admits, asking the
// panel's session about each one with its path (folders get their folder type, so a
// filter that keeps folders keeps them navigable), and by name with folders first, as every
// kit panel lists them. GUI thread only.

#include <QSortFilterProxyModel>
#include <memory>

namespace kit {

class PanelSession;

class QtPanelFilter final : public QSortFilterProxyModel {
public:
    QtPanelFilter(std::shared_ptr<PanelSession> session, QObject* parent);

    // A dangling link has no size: its size column is left empty rather than "-1 bytes".
    QVariant data(const QModelIndex& index, int role) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    const std::shared_ptr<PanelSession> session_;
};

} // namespace kit
