/*
 * Feeds a table view from a folder read on a second thread. List empties the table and starts a
 * reader, which posts rows through handOver_; Take appends them as they come, and TakeSorted
 * finally swaps in the same rows in order. The reader works on its own copies of the folder, stop
 * flag and generation, so entries_ and generation_ are touched only by the model's own methods and
 * need no lock. Stop must come before any new listing and before destruction, since the reader
 * holds a bare pointer to the model.
 */
#include "kit/qt/QtFolderModel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QStyle>
#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <sys/stat.h>

#include "kit/storage/PanelSession.h"

namespace kit {
namespace {
// The first rows show at once; after them a batch goes over at most this often, so the view
// takes a few large inserts rather than one per entry.
constexpr auto kFirstBatchAfter = std::chrono::milliseconds(20);
// Measured from the last hand-over: if the first batch goes at 25 ms, the next is due from 125 ms
// on.
constexpr auto kBatchEvery = std::chrono::milliseconds(100);

QIcon StandardIcon(QStyle::StandardPixmap icon)
{
    return QApplication::style() ? QApplication::style()->standardIcon(icon) : QIcon();
}

std::string Joined(const std::string& folder, const std::string& name)
{
    // The root already ends in a slash: "/" and "etc" give "/etc", while "/home" and "a" give
    // "/home/a".
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}
} // namespace

QtFolderModel::QtFolderModel(std::shared_ptr<PanelSession> session, QObject* parent)
    : QAbstractTableModel(parent)
    , session_(std::move(session))
    , folderIcon_(StandardIcon(QStyle::SP_DirIcon))
    , fileIcon_(StandardIcon(QStyle::SP_FileIcon))
{
}

QtFolderModel::~QtFolderModel()
{
    Stop();
}

// Waits for the reader to end. It looks at the flag once per entry and once before sorting, so the
// wait lasts for the entry in hand, or for the whole sort if that has begun.
void QtFolderModel::Stop()
{
    // Rows of the stopped listing still on their way are dropped by their generation.
    ++generation_;
    if (stop_)
        stop_->store(true);
    if (reader_.joinable())
        reader_.join();
    stop_.reset();
}

void QtFolderModel::List(const std::string& folder, Hidden hidden)
{
    Stop();
    beginResetModel();
    entries_.clear();
    // clear() alone keeps the capacity, which after a huge folder would stay allocated while a
    // small one is shown.
    entries_.shrink_to_fit();
    folder_ = folder;
    listed_ = false;
    endResetModel();

    stop_ = std::make_shared<std::atomic<bool>>(false);
    const unsigned generation = generation_;
    // The reader hands its rows to this model, which joins it before it goes: `this` outlives it.
    reader_ = std::thread([this, session = session_, folder, hidden, stop = stop_, generation] {
        std::vector<Entry> all, batch;
        auto post = [&] {
            auto rows = std::make_shared<std::vector<Entry>>(std::move(batch));
            batch = {};
            handOver_.Post([this, generation, rows] { Take(generation, std::move(*rows)); });
        };
        // A folder that cannot be opened gives no rows but still reaches TakeSorted, so the
        // listing ends and onListed is called.
        if (DIR* listing = ::opendir(folder.c_str())) {
            auto due = std::chrono::steady_clock::now() + kFirstBatchAfter;
            while (!stop->load()) {
                const dirent* found = ::readdir(listing);
                if (found == nullptr)
                    break;
                // Copied at once, because the next readdir may overwrite the entry it returned.
                std::string name = found->d_name;
                if (name == "." || name == ".." || (hidden == Hidden::Left && name[0] == '.'))
                    continue;
                const std::string path = Joined(folder, name);
                // Admits runs here on the reader thread, so the session's filter has to bear being
                // called off the GUI thread.
                if (!session->Admits(path))
                    continue;
                Entry entry { std::move(name), 0, 0, Kind::File };
                struct stat st { };
                // stat follows links, so a link to a folder is listed as a folder. Where only
                // lstat succeeds, the link itself is there but its target cannot be reached; its
                // size stays 0 and the date is the link's own.
                if (::stat(path.c_str(), &st) == 0) {
                    entry.kind = S_ISDIR(st.st_mode) ? Kind::Folder : Kind::File;
                    entry.size = st.st_size;
                } else if (::lstat(path.c_str(), &st) == 0) {
                    entry.kind = Kind::DanglingLink;
                }
                entry.modified = st.st_mtim.tv_sec;
                all.push_back(entry);
                batch.push_back(std::move(entry));
                if (const auto now = std::chrono::steady_clock::now(); now >= due) {
                    post();
                    due = now + kBatchEvery;
                }
            }
            ::closedir(listing);
        }
        if (stop->load())
            return;
        // The rest goes over before the sort, so the view has every row while sorting runs, and
        // TakeSorted finds the same set of rows already in entries_.
        if (!batch.empty())
            post();
        std::sort(all.begin(), all.end(), Before);
        auto sorted = std::make_shared<std::vector<Entry>>(std::move(all));
        handOver_.Post([this, generation, sorted] { TakeSorted(generation, std::move(*sorted)); });
    });
}

void QtFolderModel::Take(unsigned generation, std::vector<Entry> batch)
{
    // An empty batch would announce a last row before the first. The range is inclusive: 50 rows
    // added to 200 are rows 200 to 249.
    if (generation != generation_ || batch.empty())
        return;
    const int first = int(entries_.size());
    beginInsertRows({}, first, first + int(batch.size()) - 1);
    entries_.insert(
        entries_.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    endInsertRows();
}

void QtFolderModel::TakeSorted(unsigned generation, std::vector<Entry> sorted)
{
    if (generation != generation_)
        return;
    // The same rows in their order: what the person has selected stays selected.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The view's selection rests on persistent indexes, which hold row numbers. Each one's entry
    // is copied before the swap, then looked up in the new order by binary search, which works
    // because Before is also what the reader sorted by.
    const QModelIndexList before = persistentIndexList();
    std::vector<Entry> keys;
    keys.reserve(size_t(before.size()));
    for (const QModelIndex& index : before)
        keys.push_back(entries_[size_t(index.row())]);
    entries_ = std::move(sorted);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const auto found = std::lower_bound(entries_.begin(), entries_.end(), keys[size_t(i)], Before);
        after.push_back(found == entries_.end() ? QModelIndex()
                                                : index(int(found - entries_.begin()), before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    listed_ = true;
    // Posting this call was the reader's last act, so the join hardly waits. It comes before
    // onListed, which may therefore start another listing.
    reader_.join();
    if (onListed)
        onListed();
}

std::string QtFolderModel::PathOf(int row) const
{
    return Joined(folder_, At(row).name);
}

std::vector<int> QtFolderModel::Completing(const std::string& prefix, size_t limit) const
{
    // One pass over the names' bytes, a few milliseconds for hundreds of thousands of them,
    // and it holds whether or not the rows are sorted yet.
    std::vector<int> rows;
    // Compares bytes, so case matters. A name shorter than the prefix never matches, and an empty
    // prefix matches every row.
    for (size_t row = 0; row < entries_.size(); ++row)
        if (entries_[row].name.compare(0, prefix.size(), prefix) == 0)
            rows.push_back(int(row));
    auto before = [this](int a, int b) { return Before(entries_[size_t(a)], entries_[size_t(b)]); };
    // With 1000 matches and a limit of 200, only the first 200 are put in order, which spares
    // sorting the rest.
    if (rows.size() > limit) {
        std::partial_sort(rows.begin(), rows.begin() + std::ptrdiff_t(limit), rows.end(), before);
        rows.resize(limit);
    } else {
        std::sort(rows.begin(), rows.end(), before);
    }
    return rows;
}

QString QtFolderModel::Shown(const std::string& name)
{
    // Bytes that are not UTF-8 become replacement characters.
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

bool QtFolderModel::Before(const Entry& a, const Entry& b)
{
    // A dangling link sorts among the files. Names compare as bytes, so "Z" comes before "a" and
    // "a10" before "a9".
    const bool aFolder = a.kind == Kind::Folder, bFolder = b.kind == Kind::Folder;
    if (aFolder != bFolder)
        return aFolder;
    return a.name < b.name;
}

int QtFolderModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(entries_.size());
}

int QtFolderModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant QtFolderModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= entries_.size())
        return {};
    const Entry& entry = At(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: // what the file name's completer offers
        switch (index.column()) {
        case kName:
            return Shown(entry.name);
        case kSize:
            // A folder's size says nothing of what it holds, and a dangling link has none.
            if (entry.kind != Kind::File)
                return QString();
            // Qt's sizes say "1 bytes".
            if (entry.size == 1)
                return QCoreApplication::translate("QtFolderModel", "1 byte");
            // The traditional format counts in steps of 1024 but writes kB, so 1536 bytes show as
            // 1.5 kB, with the locale's decimal sign.
            return QLocale().formattedDataSize(entry.size, 1, QLocale::DataSizeTraditionalFormat);
        case kModified:
            return QLocale().toString(QDateTime::fromSecsSinceEpoch(entry.modified), QLocale::ShortFormat);
        }
        break;
    case Qt::DecorationRole:
        if (index.column() == kName)
            return entry.kind == Kind::Folder ? folderIcon_ : fileIcon_;
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == kSize)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        break;
    }
    return {};
}

QVariant QtFolderModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case kName:
        return tr("Name");
    case kSize:
        return tr("Size");
    case kModified:
        return tr("Date Modified");
    }
    return {};
}

} // namespace kit
