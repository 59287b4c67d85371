#include "app/VurlApplication.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <utility>

#include "app/Version.h"
#include "app/VurlWindow.h"
#include "interpreter/VurlInterpreter.h"
#include "kit/display/Display.h"
#include "kit/interface/Alert.h"
#include "kit/storage/File.h"
#include "library/ZString.h"

namespace {

const char kAboutText[] = "Vurl (a chat program that answers from a brain of stimulus and response rules)\n"
                          "\n"
                          "Vurl Version: " VURL_VERSION "\n"
                          "Interpreter Version: " VURL_INTERPRETER_VERSION "\n"
                          "Date: July 30, 1999\n"
                          "\n"
                          "Author: the Vurl developers\n"
                          "E-mail: none published; see the README that comes with Vurl\n"
                          "Website: none yet; the README that comes with Vurl is the home page\n";

// Why a file was not taken as a brain.
enum class Unloadable {
    None,
    Missing, // also a dangling link, or a path through something that is not a folder
    Folder,
    Denied,
    NotAFile, // a device or a socket; a FIFO chosen after the start
    NotOpened, // any other reason it did not open
    NoSize,
    TooLarge,
    Unreadable, // a read failed, or came back short of the size
    KeptChanging, // no two readings in a row agreed
};

bool CannotOpen(Unloadable why)
{
    return why == Unloadable::Missing || why == Unloadable::Folder || why == Unloadable::Denied
        || why == Unloadable::NotAFile || why == Unloadable::NotOpened;
}

Unloadable FromOpenStatus(status_t status)
{
    switch (status) {
    case B_ENTRY_NOT_FOUND:
        return Unloadable::Missing;
    case B_IS_A_DIRECTORY:
        return Unloadable::Folder;
    case B_PERMISSION_DENIED:
        return Unloadable::Denied;
    case B_BAD_TYPE:
        return Unloadable::NotAFile;
    default:
        return Unloadable::NotOpened;
    }
}

// The end of "The file "NAME" was not loaded: ", for an alert.
const char* Sentence(Unloadable why)
{
    switch (why) {
    case Unloadable::Missing:
        return "it does not exist.";
    case Unloadable::Folder:
        return "it is a folder.";
    case Unloadable::Denied:
        return "you have no permission to read it.";
    case Unloadable::NotAFile:
        return "it is not a file.";
    case Unloadable::NotOpened:
        return "it could not be opened.";
    case Unloadable::NoSize:
        return "its size could not be read.";
    case Unloadable::TooLarge:
        return kLargestBrainFileReason;
    case Unloadable::KeptChanging:
        return "it kept changing while it was read.";
    case Unloadable::Unreadable:
    case Unloadable::None:
        break;
    }
    return "it could not be read.";
}

// The end of "vurl: NAME: ", for standard error: the system's words where it has them.
std::string Reason(Unloadable why)
{
    switch (why) {
    case Unloadable::Missing:
        return std::strerror(ENOENT);
    case Unloadable::Folder:
        return std::strerror(EISDIR);
    case Unloadable::Denied:
        return std::strerror(EACCES);
    case Unloadable::NotAFile:
        return "not a file or a pipe";
    case Unloadable::TooLarge:
        return "larger than 16 MiB, far more than any brain needs";
    case Unloadable::KeptChanging:
        return "kept changing while it was read";
    case Unloadable::NotOpened:
    case Unloadable::NoSize:
    case Unloadable::Unreadable:
    case Unloadable::None:
        break;
    }
    return std::strerror(EIO);
}

// A file that was not taken as a brain. The brain already loaded stays.
void ReportUnloadable(const entry_ref& ref, Unloadable why)
{
    // A line break in the name would pass for a line of the report's own.
    std::string name;
    for (const char c : std::string(ref.name))
        name += c == '\n' || c == '\r' ? "\xEF\xBF\xBD" : std::string(1, c);
    std::string text = "The file \"" + name + "\" was not loaded: " + Sentence(why);
    BAlert* alert = new BAlert("Vurl", text.c_str(), "Okay", nullptr, nullptr, B_WIDTH_AS_USUAL, B_EVEN_SPACING,
        B_WARNING_ALERT);
    alert->Go();
}

// How often a file that changes while it is read is read again before it is reported, and
// how long to wait between readings after a change. A file changed less than kQuiet ago may
// still be being written (a save that truncates, then writes, and was held up between):
// its confirming reading waits until it has been left alone that long.
constexpr int kReadings = 10;
constexpr std::chrono::milliseconds kRetryPause { 20 };
constexpr std::chrono::milliseconds kQuiet { 100 };

// Whether a file's size and times are those it had: a rewrite shows in them even where it
// leaves the size as it was.
bool Unchanged(const struct stat& then, const struct stat& now)
{
    return then.st_size == now.st_size && then.st_mtim.tv_sec == now.st_mtim.tv_sec
        && then.st_mtim.tv_nsec == now.st_mtim.tv_nsec && then.st_ctim.tv_sec == now.st_ctim.tv_sec
        && then.st_ctim.tv_nsec == now.st_ctim.tv_nsec;
}

// How long to wait before reading a file again whose state changed at `changed`.
std::chrono::nanoseconds QuietLeft(const timespec& changed)
{
    timespec now { };
    clock_gettime(CLOCK_REALTIME, &now);
    const auto since = std::chrono::seconds(now.tv_sec - changed.tv_sec)
        + std::chrono::nanoseconds(now.tv_nsec - changed.tv_nsec);
    return std::clamp<std::chrono::nanoseconds>(kQuiet - since, std::chrono::nanoseconds(0), kQuiet);
}

enum class Reading { Whole, Changed, Short, Failed, TooLarge };

using TextBuffer = VurlInterpreter::TextBuffer;

// How much of a confirming reading is held at a time to be compared with the text before it.
constexpr std::size_t kCompareChunk = 64 * 1024;

// Asks for the large buffer of a large brain in the system's large pages, where it gives them:
// a 16 MiB reading then takes 8 page faults instead of 4,096, which cost more than the copy.
void PreferLargePages(TextBuffer& text)
{
    constexpr std::uintptr_t kLargePage = 2 * 1024 * 1024;
    const auto start = reinterpret_cast<std::uintptr_t>(text.Data());
    const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (start + text.Capacity()) & ~(kLargePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// One reading of a regular file from its start to its end into `text`, with the file's
// state before it in `before` and after it in `after`. Whole only when the bytes read are
// as many as the file holds, before and after. With `confirm`, `text` holds a whole reading
// already: this one is compared with it a chunk at a time, and `agreed` says whether it
// found the same bytes. From the first chunk that differs on, the reading goes into `text`,
// so that it ends as this reading either way, without a second copy of the file.
Reading ReadOnce(BFile& file, TextBuffer& text, bool confirm, bool& agreed, struct stat& before, struct stat& after,
    Unloadable& why)
{
    agreed = false;
    why = Unloadable::NoSize;
    if (file.GetStat(&before) != B_OK)
        return Reading::Failed;
    if (before.st_size > VurlApplication::kMaxBrainSize)
        return Reading::TooLarge;
    const std::size_t size = std::size_t(before.st_size);
    // One byte more than the size, so that a file that grew shows.
    const std::size_t wanted = size + 1;
    bool same = confirm && text.Size() == size;
    if (!same && text.Capacity() < wanted) {
        text = TextBuffer(wanted);
        PreferLargePages(text);
    }
    why = Unloadable::Unreadable;
    std::size_t got = 0;
    bool ended = false;
    if (same) {
        std::unique_ptr<char[]> chunk(new char[kCompareChunk]);
        while (same && got < wanted) {
            const std::size_t ask = std::min(kCompareChunk, wanted - got);
            const ssize_t n = file.ReadAt(off_t(got), chunk.get(), ask);
            if (n < 0)
                return Reading::Failed;
            if (got + std::size_t(n) > size
                || std::memcmp(chunk.get(), text.Data() + got, std::size_t(n)) != 0) {
                std::memcpy(text.Data() + got, chunk.get(), std::size_t(n));
                same = false;
            }
            got += std::size_t(n);
            ended = std::size_t(n) < ask;
            if (ended)
                break;
        }
    }
    if (!same && !ended && got < wanted) {
        const ssize_t n = file.ReadAt(off_t(got), text.Data() + got, wanted - got);
        if (n < 0)
            return Reading::Failed;
        got += std::size_t(n);
    }
    text.SetSize(got);
    // A read that stopped short stopped at an error or at the end: reading on tells which.
    char probe;
    if (got <= size && file.ReadAt(off_t(got), &probe, 1) < 0)
        return Reading::Failed;
    why = Unloadable::NoSize;
    if (file.GetStat(&after) != B_OK)
        return Reading::Failed;
    if (after.st_size != before.st_size || got > size)
        return Reading::Changed;
    if (got != size)
        return Reading::Short;
    agreed = same;
    return Reading::Whole;
}

// Reads a regular file until two readings in a row are whole and agree, and its size and
// times stayed the same from the start of the first to the end of the second; at most
// kReadings times. A file that another program is rewriting is thus never taken half old,
// half new, cut short or empty, even when the same part of it is read twice.
Unloadable ReadSettled(BFile& file, TextBuffer& text)
{
    struct stat previousStart { };
    bool havePrevious = false;
    Unloadable why = Unloadable::KeptChanging;
    for (int reading = 0; reading < kReadings; ++reading) {
        struct stat start, end;
        Unloadable failure = Unloadable::None;
        bool agreed = false;
        const Reading result = ReadOnce(file, text, havePrevious, agreed, start, end, failure);
        if (result == Reading::Failed)
            return failure;
        if (result == Reading::TooLarge)
            return Unloadable::TooLarge;
        std::chrono::nanoseconds pause = kRetryPause;
        if (result == Reading::Whole) {
            if (havePrevious && agreed && Unchanged(previousStart, end))
                return Unloadable::None;
            previousStart = start;
            havePrevious = true;
            why = Unloadable::KeptChanging;
            pause = QuietLeft(end.st_ctim);
        } else {
            havePrevious = false;
            // A short reading of a file whose size stays the same is a read that failed,
            // unless a rewrite to the same size hid behind it: read again to know.
            why = result == Reading::Short ? Unloadable::Unreadable : Unloadable::KeptChanging;
        }
        if (reading + 1 < kReadings)
            std::this_thread::sleep_for(pause);
    }
    return why;
}

// Reads a pipe to its end; it cannot be read again. Its size is not known beforehand: the
// buffer has room for one byte more than the largest brain, which shows a pipe that holds
// more, and only the pages the text fills are ever touched.
Unloadable ReadPipe(BFile& file, TextBuffer& text)
{
    constexpr size_t kChunk = 64 * 1024;
    constexpr size_t kLimit = size_t(VurlApplication::kMaxBrainSize) + 1;
    text = TextBuffer(kLimit);
    for (;;) {
        const size_t had = text.Size();
        const ssize_t got = file.Read(text.Data() + had, std::min(kChunk, kLimit - had));
        if (got < 0)
            return Unloadable::Unreadable;
        text.SetSize(had + size_t(got));
        if (text.Size() > size_t(VurlApplication::kMaxBrainSize))
            return Unloadable::TooLarge;
        if (got == 0)
            return Unloadable::None;
    }
}

// Reads the brain file `ref` whole into `text`. A launch document may be a pipe.
Unloadable ReadBrain(const entry_ref& ref, bool launch, TextBuffer& text)
{
    BFile file;
    if (status_t status = file.SetTo(&ref, launch ? B_READ_ONLY | kOpenPipes : B_READ_ONLY); status != B_OK)
        return FromOpenStatus(status);
    struct stat state;
    if (file.GetStat(&state) != B_OK)
        return Unloadable::NoSize;
    return S_ISFIFO(state.st_mode) ? ReadPipe(file, text) : ReadSettled(file, text);
}

} // namespace

VurlApplication::VurlApplication(Options options)
    : BApplication("application/x-vnd.Dwex-Vurl")
{
    mainWindow = new VurlWindow(std::move(options.trace));
    mainWindow->Show();
}

VurlApplication::~VurlApplication() = default;

void VurlApplication::RefsReceived(BMessage* message)
{
    entry_ref ref;
    if (message->FindRef("refs", 0, &ref) != B_OK)
        return;

    const bool launch = message->CountValues(kLaunchField) > 0;
    TextBuffer text;
    if (const Unloadable why = ReadBrain(ref, launch, text); why != Unloadable::None) {
        if (CannotOpen(why) && !launch)
            return; // a file chosen or dropped that is gone or not a file: nothing happens
        if (launch && !kit::Display::Current().HasPerson()) {
            // Nobody could choose another brain, and every line would go unanswered.
            launchFailure_ = Reason(why);
            PostMessage(B_QUIT_REQUESTED);
            return;
        }
        ReportUnloadable(ref, why);
        return;
    }

    // Lock fails only once the window has closed, when there is nothing left to load into.
    if (mainWindow->Lock()) {
        // The trace's table of line starts is as large as the brain's text again in a brain of
        // short lines: made only for a trace.
        if (mainWindow->trace)
            mainWindow->answerTrace.Loaded(ref.Path(), text.View());
        mainWindow->interpreter->Load(std::move(text));
        mainWindow->brainLoaded = true;
        char* name = mainWindow->interpreter->GetName();
        mainWindow->SetFileForTitle(name);
        z_del(name);
        mainWindow->Unlock();
    }
}

void VurlApplication::AboutRequested()
{
    BAlert* about = new BAlert("AboutInfo", kAboutText, "Okay", nullptr, nullptr, B_WIDTH_AS_USUAL, B_EVEN_SPACING,
        B_INFO_ALERT);
    about->Go();
}
