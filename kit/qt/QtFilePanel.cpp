#include "kit/qt/QtFilePanel.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStringListModel>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <cmath>
#include <filesystem>
#include <sys/stat.h>

#include "kit/qt/QtFolderModel.h"
#include "kit/qt/QtUnits.h"
#include "kit/storage/PanelSession.h"
#include "kit/support/ProgramInfo.h"

namespace kit {
namespace {
// A side bar entry's folder, as bytes.
constexpr int kPlaceRole = Qt::UserRole;
// The most names the completer offers at once.
constexpr size_t kCompletions = 200;
// The fewest characters of the type box's text shown however narrow the panel is.
constexpr int kShortestTypes = 10;

QString Quoted(const QString& name)
{
    return '"' + name + '"';
}

// A path typed into the panel, as bytes: "~" is the home folder, a relative path is taken in
// `folder`, and "." and ".." are resolved.
std::string TypedPath(const QString& typed, const std::string& folder)
{
    std::filesystem::path path(typed.toStdString());
    if (typed == "~" || typed.startsWith("~/"))
        path = std::filesystem::path(QFile::encodeName(QDir::homePath()).toStdString())
            / typed.mid(2).toStdString();
    else if (path.is_relative())
        path = std::filesystem::path(folder) / path;
    std::string normal = path.lexically_normal().string();
    if (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

bool IsFolder(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

QtFilePanel::QtFilePanel(std::shared_ptr<PanelSession> session, QWidget* owner, const ProgramInfo& program)
    : QDialog(owner)
    , session_(std::move(session))
    , listing_(new QtFolderModel(session_, this))
{
    setWindowTitle(QString::fromStdString(program.panelTitle));
    setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    setSizeGripEnabled(true);

    // Made in the order Tab goes through them: down the panel, left to right.
    auto* lookIn = new QLabel(tr("Look &in:"), this);
    location_ = new QLineEdit(this);
    location_->setObjectName(QStringLiteral("lookInEdit"));
    location_->setAccessibleName(tr("Look in"));
    lookIn->setBuddy(location_);
    parent_ = new QToolButton(this);
    parent_->setObjectName(QStringLiteral("toParentButton"));
    parent_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    parent_->setAccessibleName(tr("Parent Folder"));
    parent_->setToolTip(tr("Parent Folder (Alt+Up)"));
    parent_->setShortcut(QKeySequence(Qt::AltModifier | Qt::Key_Up));
    parent_->setAutoRaise(true);

    places_ = new QListWidget(this);
    places_->setObjectName(QStringLiteral("sidebar"));
    places_->setAccessibleName(tr("Places"));
    places_->setTextElideMode(Qt::ElideNone);
    auto place = [this](QStyle::StandardPixmap icon, const QString& name, const QByteArray& folder) {
        auto* item = new QListWidgetItem(style()->standardIcon(icon), name, places_);
        item->setData(kPlaceRole, folder);
        item->setToolTip(QFile::decodeName(folder));
    };
    place(QStyle::SP_DirHomeIcon, tr("Home"), QFile::encodeName(QDir::homePath()));
    place(QStyle::SP_DriveHDIcon, tr("File System"), QByteArrayLiteral("/"));
    // The sample files an install puts down, one click away.
    const QString samples = QDir::cleanPath(
        QCoreApplication::applicationDirPath() + "/" + QString::fromStdString(program.samplesFromProgram));
    if (!program.samplesFromProgram.empty() && !program.samplesName.empty() && QFileInfo(samples).isDir())
        place(QStyle::SP_DirIcon, QString::fromStdString(program.samplesName), QFile::encodeName(samples));

    list_ = new QTreeView(this);
    list_->setObjectName(QStringLiteral("treeView"));
    list_->setAccessibleName(tr("Files"));
    list_->setModel(listing_);
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    // Every row as high as the first, so the view never measures hundreds of thousands of them.
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(session_->AllowsMultipleSelection() ? QAbstractItemView::ExtendedSelection
                                                                : QAbstractItemView::SingleSelection);
    // Every column is as wide as what it shows, the names first, and the last takes what room
    // is left; where the screen cannot hold them all, the list scrolls sideways rather than
    // cut a name.
    for (int column = 0; column < QtFolderModel::kColumns; ++column)
        list_->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    list_->header()->setStretchLastSection(true);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(places_);
    splitter->addWidget(list_);
    splitter->setChildrenCollapsible(false);
    splitter->setStretchFactor(1, 1);
    // The side bar shows its names whole.
    places_->ensurePolished();
    places_->setMinimumWidth(places_->sizeHintForColumn(0) + 2 * places_->frameWidth()
        + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, places_));

    auto* fileName = new QLabel(tr("File &name:"), this);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("fileNameEdit"));
    name_->setAccessibleName(tr("File name"));
    fileName->setBuddy(name_);
    // The completer offers what the listing finds for the name typed so far (Complete), never
    // filters the whole listing itself: Qt's would go through every entry again at each key
    // and at each batch of a listing that is still coming in.
    completions_ = new QStringListModel(this);
    completer_ = new QCompleter(completions_, this);
    completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer_->setWidget(name_);
    connect(name_, &QLineEdit::textEdited, this, [this] { Complete(); });
    connect(completer_, qOverload<const QString&>(&QCompleter::activated), name_, &QLineEdit::setText);
    open_ = new QPushButton(tr("&Open"), this);
    open_->setDefault(true);

    auto* ofType = new QLabel(tr("Files of type:"), this);
    types_ = new QComboBox(this);
    types_->setObjectName(QStringLiteral("fileTypeCombo"));
    types_->setAccessibleName(tr("Files of type"));
    // The filter, not a pattern, decides what is listed; the box only says what that is.
    types_->addItem(QString::fromStdString(program.panelFilter));
    // At a large font on a small screen the box gives way (its text cut short) before the
    // panel grows off the screen.
    types_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    types_->setMinimumContentsLength(kShortestTypes);
    ofType->setBuddy(types_);
    cancel_ = new QPushButton(tr("Cancel"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lookIn, 0, 0);
    grid->addWidget(location_, 0, 1);
    grid->addWidget(parent_, 0, 2);
    grid->addWidget(splitter, 1, 0, 1, 3);
    grid->addWidget(fileName, 2, 0);
    grid->addWidget(name_, 2, 1);
    grid->addWidget(open_, 2, 2);
    grid->addWidget(ofType, 3, 0);
    grid->addWidget(types_, 3, 1);
    grid->addWidget(cancel_, 3, 2);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);

    // Hidden entries stay hidden until the person asks for them, as in every file dialog.
    auto* hidden = new QAction(tr("Show &Hidden Files"), this);
    hidden->setCheckable(true);
    hidden->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_H));
    hidden->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(hidden);
    list_->addAction(hidden);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(hidden, &QAction::toggled, this, [this](bool shown) { ShowHidden(shown); });
    // The folder box, as in a web browser or a file manager.
    auto* toLocation = new QShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_L), this);
    connect(toLocation, &QShortcut::activated, this, [this] {
        location_->setFocus(Qt::ShortcutFocusReason);
        location_->selectAll();
    });
    auto up = [this] { Open(std::filesystem::path(Folder()).parent_path().string()); };
    connect(parent_, &QToolButton::clicked, this, up);
    auto* backspace
        = new QShortcut(QKeySequence(Qt::Key_Backspace), list_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(backspace, &QShortcut::activated, this, up);

    connect(open_, &QPushButton::clicked, this, [this] { Accept(); });
    // The completer hands its Enter to the field itself, never to the panel, and before it
    // puts its choice in: the choice is taken here.
    connect(name_, &QLineEdit::returnPressed, this, [this] {
        if (QAbstractItemView* offered = completer_->popup(); offered->isVisible()) {
            if (offered->currentIndex().isValid())
                name_->setText(offered->currentIndex().data().toString());
            offered->hide();
        }
        Accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(places_, &QListWidget::itemClicked, this, [this] { OpenPlace(); });
    connect(
        list_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) { Activate(index.row()); });
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { SelectionChanged(); });
    connect(this, &QDialog::finished, this, [this](int result) { Finished(result); });

    if (!Open(session_->Directory()))
        Open("/");
    FitToScreen(owner);
    splitter->setSizes({ places_->minimumWidth(), width() });
    name_->setFocus();
}

void QtFilePanel::FitToScreen(QWidget* owner)
{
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
}

const std::string& QtFilePanel::Folder() const
{
    return listing_->Folder();
}

bool QtFilePanel::Open(const std::string& folder)
{
    if (!session_->SetDirectory(folder))
        return false;
    // However the person got there (a folder opened, a path typed, the side bar), the next
    // Load Brain starts where this one ended.
    const std::string now = session_->Directory();
    listing_->List(now, hiddenShown_ ? QtFolderModel::Hidden::Shown : QtFolderModel::Hidden::Left);
    location_->setText(QtFolderModel::Shown(now));
    parent_->setEnabled(now != "/");
    if (name_->text() == selectionText_)
        name_->clear();
    selectionText_.clear();
    selectionPaths_.clear();
    return true;
}

void QtFilePanel::Complete()
{
    const QString text = name_->text();
    const std::vector<int> rows = text.isEmpty() || text.contains('/')
        ? std::vector<int>()
        : listing_->Completing(text.toStdString(), kCompletions);
    QStringList names;
    for (int row : rows)
        names << QtFolderModel::Shown(listing_->At(row).name);
    completions_->setStringList(names);
    if (names.isEmpty())
        completer_->popup()->hide();
    else
        completer_->complete();
}

void QtFilePanel::ShowHidden(bool shown)
{
    hiddenShown_ = shown;
    Open(Folder());
}

void QtFilePanel::OpenPlace()
{
    if (QListWidgetItem* item = places_->currentItem())
        Open(item->data(kPlaceRole).toByteArray().toStdString());
}

void QtFilePanel::SelectionChanged()
{
    std::vector<int> rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    QStringList names;
    std::vector<std::string> paths;
    for (int row : rows)
        if (listing_->At(row).kind != QtFolderModel::Kind::Folder) {
            names << QtFolderModel::Shown(listing_->At(row).name);
            paths.push_back(listing_->PathOf(row));
        }
    // A name the person typed stays until a file is selected.
    if (paths.empty() && name_->text() != selectionText_)
        return;
    QString text;
    if (names.size() == 1)
        text = names.front();
    else
        for (const QString& name : names)
            text += (text.isEmpty() ? "" : " ") + Quoted(name);
    name_->setText(text);
    selectionText_ = text;
    selectionPaths_ = std::move(paths);
}

std::vector<std::string> QtFilePanel::Typed() const
{
    const QString text = name_->text();
    QStringList names;
    // Several names, each in quotes, as a selection of several files shows them.
    if (session_->AllowsMultipleSelection() && text.startsWith('"')) {
        for (const QString& part : text.split('"'))
            if (!part.trimmed().isEmpty())
                names << part;
    } else {
        names << text;
    }
    std::vector<std::string> paths;
    for (const QString& name : names)
        paths.push_back(TypedPath(name, Folder()));
    return paths;
}

void QtFilePanel::Accept()
{
    // Enter acts on the part of the panel that has the focus.
    if (location_->hasFocus()) {
        if (location_->text() == QtFolderModel::Shown(Folder()))
            list_->setFocus();
        else if (!Open(TypedPath(location_->text(), Folder()))) {
            QApplication::beep();
            location_->selectAll();
        }
        return;
    }
    if (places_->hasFocus()) {
        OpenPlace();
        return;
    }
    const QModelIndexList selected = list_->selectionModel()->selectedRows();
    const bool oneFolder
        = selected.size() == 1 && listing_->At(selected.front().row()).kind == QtFolderModel::Kind::Folder;
    if (list_->hasFocus() && oneFolder) {
        Activate(selected.front().row());
        return;
    }
    if (name_->text().isEmpty()) {
        if (selected.size() == 1)
            Activate(selected.front().row());
        return;
    }
    std::vector<std::string> paths
        = name_->text() == selectionText_ && !selectionPaths_.empty() ? selectionPaths_ : Typed();
    if (paths.size() == 1 && IsFolder(paths.front())) {
        name_->clear();
        Open(paths.front());
        return;
    }
    Choose(paths);
}

void QtFilePanel::Activate(int row)
{
    if (row < 0 || row >= listing_->rowCount())
        return;
    if (listing_->At(row).kind == QtFolderModel::Kind::Folder)
        Open(listing_->PathOf(row));
    else
        Choose({ listing_->PathOf(row) });
}

void QtFilePanel::Choose(const std::vector<std::string>& paths)
{
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        struct stat st { };
        // A dangling link is handed on: loading it does nothing, as for any file that cannot be opened.
        if (::lstat(path.c_str(), &st) != 0) {
            auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(),
                tr("%1\nFile not found.\nCheck the file name.")
                    .arg(QtFolderModel::Shown(std::filesystem::path(path).filename().string())),
                QMessageBox::Ok, this);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
            return;
        }
        if (!IsFolder(path))
            files.push_back(path);
    }
    if (files.empty())
        return;
    chosen_ = std::move(files);
    accept();
}

void QtFilePanel::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || event->modifiers() & ~Qt::KeypadModifier)
        return QDialog::keyPressEvent(event);
    // The file name field has acted on its own Enter; a button takes its own.
    event->accept();
    if (focusWidget() != name_)
        Accept();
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
    QDialog::done(result);
}

void QtFilePanel::Finished(int result)
{
    if (closedByKit_)
        return;
    if (result == QDialog::Accepted && !chosen_.empty())
        session_->Choose(chosen_);
    else
        session_->Cancel();
}

} // namespace kit
