#pragma once
// The entries of one folder that a file panel's session admits, as a table of name, size and
// date for the load panel. A reader thread lists the folder (readdir, then the session's filter
// and one stat per entry) and hands the rows over in batches while the window goes on
// answering; once the folder is read it sorts them, on its own thread, as every kit panel lists
// them: folders first, then files, each group by name byte by byte. An entry holds its name's
// bytes (which need not be UTF-8; the list shows them with replacement characters) and a few
// fields, nothing of Qt's, so a folder of hundreds of thousands of entries stays small.
// Made and used on the GUI thread.

#include <QAbstractTableModel>
#include <QIcon>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kit/qt/QtTaskQueue.h"

namespace kit {

class PanelSession;

class QtFolderModel final : public QAbstractTableModel {
public:
    enum Column { kName, kSize, kModified, kColumns };
    enum class Kind : std::uint8_t { File, Folder, DanglingLink };
    struct Entry {
        std::string name; // the bytes the folder holds
        std::int64_t size = 0;
        std::int64_t modified = 0; // seconds since the epoch
        Kind kind = Kind::File;
    };
    enum class Hidden { Left, Shown };

    QtFolderModel(std::shared_ptr<PanelSession> session, QObject* parent);
    ~QtFolderModel() override; // stops the reader

    // Lists `folder` (a path of bytes) from the start, dropping the rows of the last one.
    // Names that begin with "." are listed only when `hidden` is Shown.
    void List(const std::string& folder, Hidden hidden);
    const std::string& Folder() const { return folder_; }
    // Whether the reader is still at it; `onListed` is called once it has done.
    bool IsListing() const { return reader_.joinable() && !listed_; }
    std::function<void()> onListed;

    const Entry& At(int row) const { return entries_[size_t(row)]; }
    std::string PathOf(int row) const;
    // The rows whose names begin with `prefix` (bytes), at most `limit` of them, the first in
    // the list's order; while the folder is read, of the rows listed so far.
    std::vector<int> Completing(const std::string& prefix, size_t limit) const;
    // How the list shows a name of bytes.
    static QString Shown(const std::string& name);
    // The order of the list: true when `a` comes before `b`.
    static bool Before(const Entry& a, const Entry& b);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void Stop();
    // GUI thread: the reader's rows of listing `generation`.
    void Take(unsigned generation, std::vector<Entry> batch);
    void TakeSorted(unsigned generation, std::vector<Entry> sorted);

    const std::shared_ptr<PanelSession> session_;
    const QIcon folderIcon_, fileIcon_;
    std::string folder_;
    std::vector<Entry> entries_;
    QtTaskQueue handOver_; // the reader's rows, to the GUI thread
    std::thread reader_;
    std::shared_ptr<std::atomic<bool>> stop_;
    unsigned generation_ = 0;
    bool listed_ = false;
};

} // namespace kit
