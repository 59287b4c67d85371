/*
 * Keeps a file panel's current folder and showing flag, and turns a choice into a message for the
 * target. List reads the folder, gives each entry a type and keeps those the filter admits; Choose
 * builds the message, hides the panel and sends it. The mutex guards directory_ and showing_, as
 * the other members are const. It is not held while the filter or the display is called, so a call
 * back into the session from there does not deadlock on it.
 */
#include "kit/storage/PanelSession.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <sys/stat.h>

#include "kit/display/Display.h"
#include "kit/storage/MimeType.h"

namespace kit {
namespace {
std::atomic<int32> lastId { 0 };
}

PanelSession::PanelSession(BMessenger target, std::unique_ptr<BRefFilter> filter, bool multipleSelection,
    std::string directory, const BMessage* message)
    : id_(++lastId)
    , target_(target)
    , filter_(std::move(filter))
    , multiple_(multipleSelection)
    , message_(message ? *message : BMessage(B_REFS_RECEIVED))
    , directory_(std::move(directory))
{
    std::error_code error;
    // Without a usable folder the panel starts in the current one, or in "/" when that cannot be
    // determined.
    if (directory_.empty() || !std::filesystem::is_directory(directory_, error)) {
        directory_ = std::filesystem::current_path(error).string();
        if (error)
            directory_ = "/";
    }
    directory_ = std::filesystem::absolute(directory_, error).lexically_normal().string();
}

bool PanelSession::IsShowing() const
{
    std::scoped_lock guard(mutex_);
    return showing_;
}

std::string PanelSession::Directory() const
{
    std::scoped_lock guard(mutex_);
    return directory_;
}

bool PanelSession::SetDirectory(const std::string& path)
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::absolute(path, error);
    if (error || !std::filesystem::is_directory(folder, error))
        return false;
    std::string normal = folder.lexically_normal().string();
    // Normalizing keeps a trailing slash, so "/a/b/" is cut to "/a/b"; the size test spares "/"
    // itself.
    if (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    std::scoped_lock guard(mutex_);
    directory_ = normal;
    return true;
}

bool PanelSession::AdmitsEntry(const std::string& path, const std::string& type) const
{
    if (!filter_)
        return true;
    entry_ref ref(path);
    BNode node(ref);
    // Zeroed first, so that a failed stat, as on a dangling link, hands the filter zeros and not
    // stray bytes.
    struct stat st { };
    ::stat(path.c_str(), &st);
    return filter_->Filter(&ref, &node, &st, type.c_str());
}

bool PanelSession::Admits(const std::string& path) const
{
    return AdmitsEntry(path, MimeTypeOf(path));
}

std::vector<PanelEntry> PanelSession::List() const
{
    const std::string folder = Directory();
    std::vector<PanelEntry> entries;
    std::error_code error;
    // A folder that cannot be opened gives an empty list; an error part-way ends the walk with the
    // entries read so far.
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string path = it->path().string();
        PanelEntry entry;
        entry.name = it->path().filename().string();
        entry.type = MimeTypeOf(path);
        entry.folder = entry.type == kDirectoryType;
        if (AdmitsEntry(path, entry.type))
            entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), [](const PanelEntry& a, const PanelEntry& b) {
        if (a.folder != b.folder)
            return a.folder;
        return a.name < b.name;
    });
    return entries;
}

void PanelSession::Choose(const std::vector<std::string>& paths)
{
    if (paths.empty() || !IsShowing())
        return;
    // Works on a copy, so the refs of one choice do not pile up for the next.
    BMessage message(message_);
    const size_t count = multiple_ ? paths.size() : 1;
    const std::string folder = Directory();
    for (size_t i = 0; i < count; ++i) {
        // A bare name is taken in the panel's folder.
        std::filesystem::path path(paths[i]);
        if (path.is_relative())
            path = std::filesystem::path(folder) / path;
        entry_ref ref(path.string());
        message.AddRef("refs", &ref);
    }
    Hide();
    target_.SendMessage(&message);
}

void PanelSession::Cancel()
{
    Hide();
}

void PanelSession::Show()
{
    {
        // Test and set share one lock, so of several simultaneous calls just one tells the
        // display.
        std::scoped_lock guard(mutex_);
        if (showing_)
            return;
        showing_ = true;
    }
    Display::Current().PanelShown(shared_from_this());
}

void PanelSession::Hide()
{
    {
        std::scoped_lock guard(mutex_);
        if (!showing_)
            return;
        showing_ = false;
    }
    Display::Current().PanelHidden(id_);
}

} // namespace kit
