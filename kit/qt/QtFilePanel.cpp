#include "QtFilePanel.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>
#include <QUrl>
#include <cmath>

#include "PanelSession.h"
#include "ProgramInfo.h"
#include "QtPanelFilter.h"
#include "QtUnits.h"

namespace kit {

QtFilePanel::QtFilePanel(std::shared_ptr<PanelSession> session, QWidget* owner, const ProgramInfo& program)
    : QFileDialog(owner, QString::fromStdString(program.panelTitle))
    , session_(std::move(session))
{
    // The native dialog cannot ask our filter about each entry.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(session_->AllowsMultipleSelection() ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    setProxyModel(new QtPanelFilter(session_, this));
    // Every entry goes to the filter, a dangling link (which Qt counts as a system file) too.
    setFilter(filter() | QDir::System);
    // The filter, not a pattern, decides what is listed; the type box only says what that is.
    // Set once the proxy is in: set before it, entries the filter refuses were listed.
    setNameFilter(QString::fromStdString(program.panelFilter));
    setOption(QFileDialog::HideNameFilterDetails);
    setDirectory(QString::fromStdString(session_->Directory()));
    // The sample files an install puts down, one click away in the side bar.
    const QString samples = QDir::cleanPath(
        QCoreApplication::applicationDirPath() + "/" + QString::fromStdString(program.samplesFromProgram));
    if (!program.samplesFromProgram.empty() && !program.samplesName.empty() && QFileInfo(samples).isDir()) {
        setSidebarUrls(sidebarUrls() << QUrl::fromLocalFile(samples));
        NameInSideBar(samples, QString::fromStdString(program.samplesName));
    }
    setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    // At a larger font the panel grows as the window does, as far as its screen goes with its
    // frame. The window manager frames the panel only once it is shown: the owner's frame,
    // framed by the same window manager, stands for it, and a pixel more for the rounding of a
    // fractional scale factor.
    const QtUnits units = QtUnits::ForApplication();
    QSize size(units.Pixels(640), units.Pixels(420));
    if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
        const QSize frame = owner ? owner->frameGeometry().size() - owner->geometry().size() : QSize();
        const qreal ratio = screen->devicePixelRatio();
        const int rounding = ratio == std::floor(ratio) ? 0 : 1;
        size = size.boundedTo(
            screen->availableGeometry().size() - frame.expandedTo(QSize(0, 0)) - QSize(rounding, rounding));
    }
    resize(size);
    // Every column is as wide as what it shows, the names first, and the last takes what room
    // is left; where the screen cannot hold them all, the list scrolls sideways rather than
    // cut a name.
    if (auto* details = findChild<QTreeView*>("treeView")) {
        for (int column = 0; column < details->header()->count(); ++column)
            details->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        details->header()->setStretchLastSection(true);
    }
    connect(this, &QFileDialog::directoryEntered, this,
        [this](const QString& folder) { session_->SetDirectory(folder.toStdString()); });
    connect(this, &QDialog::finished, this, [this](int result) { Finished(result); });
}

void QtFilePanel::NameInSideBar(const QString& folder, const QString& name)
{
    // Qt's side bar (a private class) shows each place by its folder's name, which it sets
    // again whenever it looks at the folder; each entry carries the folder's path as its tooltip.
    auto* sideBar = findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
    if (sideBar == nullptr || sideBar->model() == nullptr)
        return;
    QAbstractItemModel* places = sideBar->model();
    const QString path = QDir::toNativeSeparators(folder);
    auto rename = [places, path, name] {
        for (int row = 0; row < places->rowCount(); ++row) {
            const QModelIndex place = places->index(row, 0);
            if (place.data(Qt::ToolTipRole).toString() == path && place.data().toString() != name)
                places->setData(place, name);
        }
    };
    rename();
    connect(places, &QAbstractItemModel::dataChanged, this, rename);
    connect(places, &QAbstractItemModel::rowsInserted, this, rename);
    connect(places, &QAbstractItemModel::modelReset, this, rename);
}

void QtFilePanel::CloseFromKit()
{
    closedByKit_ = true;
    reject();
}

void QtFilePanel::done(int result)
{
    // Enter in the file name's completer accepts the panel while the completer's list is still
    // up; the list, closing after the panel, then gave the focus back to the hidden panel and
    // the window came back with none. Whatever is still up closes first.
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    QFileDialog::done(result);
}

void QtFilePanel::Finished(int result)
{
    if (closedByKit_)
        return;
    // However the person got there (a folder opened, a path typed, the side bar), the next
    // The next panel starts where this one ended.
    session_->SetDirectory(directory().absolutePath().toStdString());
    std::vector<std::string> paths;
    if (result == QDialog::Accepted)
        for (const QString& path : selectedFiles())
            paths.push_back(path.toStdString());
    if (paths.empty())
        session_->Cancel();
    else
        session_->Choose(paths);
}

} // namespace kit
