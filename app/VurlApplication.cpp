#include "VurlApplication.h"

#include <string>

#include "Alert.h"
#include "File.h"
#include "Version.h"
#include "VurlInterpreter.h"
#include "VurlWindow.h"
#include "ZString.h"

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

// A file that opened but could not be taken as a brain. The brain already loaded stays.
void ReportUnreadable(const entry_ref& ref, const std::string& why)
{
    // A line break in the name would pass for a line of the report's own.
    std::string name;
    for (const char c : std::string(ref.name))
        name += c == '\n' || c == '\r' ? "\xEF\xBF\xBD" : std::string(1, c);
    std::string text = "The file \"" + name + "\" was not loaded: " + why;
    BAlert* alert = new BAlert("Vurl", text.c_str(), "Okay", nullptr, nullptr, B_WIDTH_AS_USUAL, B_EVEN_SPACING,
        B_WARNING_ALERT);
    alert->Go();
}

} // namespace

VurlApplication::VurlApplication()
    : BApplication("application/x-vnd.Dwex-Vurl")
{
    mainWindow = new VurlWindow();
    mainWindow->Show();
}

VurlApplication::~VurlApplication() = default;

void VurlApplication::RefsReceived(BMessage* message)
{
    entry_ref ref;
    if (message->FindRef("refs", 0, &ref) != B_OK)
        return;

    BFile file;
    if (file.SetTo(&ref, B_READ_ONLY) != B_OK)
        return;

    off_t size = 0;
    if (file.GetSize(&size) != B_OK) {
        ReportUnreadable(ref, "its size could not be read.");
        return;
    }
    if (size > kMaxBrainSize) {
        ReportUnreadable(ref, "it is larger than 16 MiB, far more than any brain needs.");
        return;
    }
    char* text = new char[size + 1];
    ssize_t read = file.Read(text, size_t(size));
    if (read < 0) {
        delete[] text;
        ReportUnreadable(ref, "it could not be read.");
        return;
    }
    text[read] = '\0';

    // Lock fails only once the window has closed, when there is nothing left to load into.
    if (mainWindow->Lock()) {
        mainWindow->interpreter->Load(text);
        mainWindow->brainLoaded = true;
        char* name = mainWindow->interpreter->GetName();
        mainWindow->SetFileForTitle(name);
        z_del(name);
        mainWindow->Unlock();
    }
    delete[] text;
    file.Unset();
}

void VurlApplication::AboutRequested()
{
    BAlert* about = new BAlert("AboutInfo", kAboutText, "Okay", nullptr, nullptr, B_WIDTH_AS_USUAL, B_EVEN_SPACING,
        B_INFO_ALERT);
    about->Go();
}
