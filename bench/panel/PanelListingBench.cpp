// How long the desktop's load panel takes to list a folder of 200,000 entries (a tenth of
// them brains, the rest files the brain filter hides), and how long the GUI thread stood
// still meanwhile at most: a timer that ticks whenever the event loop turns measures the
// longest gap. The listing alone (QtFolderModel) is measured beside the whole panel (its
// view, side bar and completer too), on Qt's offscreen platform.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/VurlProgram.h"
#include "app/VurlRefFilter.h"
#include "kit/display/Display.h"
#include "kit/qt/QtDisplay.h"
#include "kit/qt/QtFilePanel.h"
#include "kit/qt/QtFolderModel.h"
#include "kit/storage/PanelSession.h"

namespace {

constexpr int kEntries = 200000;
constexpr int kBrainEvery = 10;

// The folder, made once for the run and removed at its end.
struct LargeFolder {
    LargeFolder()
    {
        char pattern[] = "/tmp/vurl-panel-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            std::abort();
        path = pattern;
        for (int i = 0; i < kEntries; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, i % kBrainEvery ? "notes-%06d.txt" : "brain-%06d.brn", i);
            if (FILE* file = std::fopen((path + "/" + name).c_str(), "w"))
                std::fclose(file);
        }
    }
    ~LargeFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

const std::string& Folder()
{
    static LargeFolder folder;
    return folder.path;
}

std::shared_ptr<kit::PanelSession> Session()
{
    return std::make_shared<kit::PanelSession>(
        BMessenger(), std::make_unique<VurlRefFilter>(), false, Folder(), nullptr);
}

// Turns the event loop until `listing` has done; the longest the loop stood still, in ms.
double WaitForListing(kit::QtFolderModel* listing)
{
    QElapsedTimer since;
    since.start();
    qint64 longest = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { longest = std::max(longest, since.restart()); });
    ticker.start(0);
    QEventLoop loop;
    listing->onListed = [&] { loop.quit(); };
    if (listing->IsListing())
        loop.exec();
    listing->onListed = nullptr;
    return double(std::max(longest, since.elapsed()));
}

void BM_ListingAlone(benchmark::State& state)
{
    const auto session = Session();
    double longest = 0;
    int rows = 0;
    for (auto _ : state) {
        kit::QtFolderModel listing(session, nullptr);
        listing.List(Folder(), kit::QtFolderModel::Hidden::Left);
        longest = std::max(longest, WaitForListing(&listing));
        rows = listing.rowCount();
    }
    state.counters["rows"] = rows;
    state.counters["longest_stall_ms"] = longest;
}
BENCHMARK(BM_ListingAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_WholePanel(benchmark::State& state)
{
    const auto session = Session();
    double longest = 0;
    int rows = 0;
    for (auto _ : state) {
        kit::QtFilePanel panel(session, nullptr, VurlProgram());
        panel.show();
        longest = std::max(longest, WaitForListing(panel.Listing()));
        rows = panel.Listing()->rowCount();
    }
    state.counters["rows"] = rows;
    state.counters["longest_stall_ms"] = longest;
}
BENCHMARK(BM_WholePanel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The display answers the filter's question of a file's type by its name, as in a session.
    const std::unique_ptr<kit::Display> display = kit::MakeQtDisplay(argc, argv, VurlProgram());
    kit::Display::Install(display.get());
    Folder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kit::Display::Install(nullptr);
    return 0;
}
