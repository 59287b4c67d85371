#include "app/VurlWindow.h"

#include <cstring>

#include "app/VurlRefFilter.h"
#include "interpreter/VurlInterpreter.h"
#include "kit/display/Command.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Button.h"
#include "kit/interface/Menu.h"
#include "kit/interface/MenuBar.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/TextControl.h"
#include "kit/messaging/Application.h"
#include "kit/storage/FilePanel.h"
#include "library/ZString.h"
#include "library/alert/ZAlertBlooper.h"

const BRect WINDOW_RECT(200, 200, 500, 351);
// The window grows to at most this size; its smallest is WINDOW_RECT's.
constexpr float kLargestWidth = 800;
constexpr float kLargestHeight = 600;
// The fields and the button keep this far from the window's sides.
constexpr float kMargin = 5;

namespace {

// The C library's clock and generator, and the kit's way of running "<sys>": away from the
// conversation's input, with the display told, and ended with Vurl.
class WindowPlatform : public StandardPlatform {
public:
    int system(const char* command) override { return kit::RunCommand(command); }
};

// One for every window, as the standard calls keep their state per thread.
WindowPlatform windowPlatform;

} // namespace

VurlWindow::VurlWindow(std::function<void(const std::string&)> trace)
    : BWindow(WINDOW_RECT, "Vurl", B_TITLED_WINDOW, B_ASYNCHRONOUS_CONTROLS, B_CURRENT_WORKSPACE)
    , trace(std::move(trace))
{
    interpreter = new VurlInterpreter(new ZAlertBlooper("Vurl", "INTERPRETER ERROR"), windowPlatform);

    openPanel = new BFilePanel(B_OPEN_PANEL, &be_app_messenger, nullptr, 0, false, nullptr, new VurlRefFilter(),
        true, true);

    viewFrame = Bounds();
    menuBar = new BMenuBar(viewFrame, "MenuBar", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_ITEMS_IN_ROW, true);
    AddChild(menuBar);

    fileMenu = new BMenu("File", B_ITEMS_IN_COLUMN);
    fileMenu->AddItem(new BMenuItem("Load Brain", new BMessage(MSG_LOAD_BRAIN), 'L'));
    fileMenu->AddItem(new BMenuItem("About Vurl", new BMessage(MSG_ABOUT), 'A'));
    fileMenu->AddSeparatorItem();
    BMenuItem* quitItem = new BMenuItem("Quit", new BMessage(MSG_QUIT), 'Q');
    quitItem->SetRole(kit::ItemRole::Quit); // what a display chooses to quit
    fileMenu->AddItem(quitItem);
    menuBar->AddItem(fileMenu);

    viewFrame.top = menuBar->Bounds().bottom + 1;

    const float right = Bounds().right;
    const BRect vurlFrame(kMargin, 5, right - kMargin, 50);
    const BRect userFrame(kMargin, 35, right - kMargin, 80);
    const BRect buttonFrame(kMargin, 100, right - kMargin, 110);

    primeView = new BView(viewFrame, "primeView", B_FOLLOW_ALL, 0);
    primeView->SetViewColor(232, 232, 232, 255);
    AddChild(primeView);

    textVurl = new BTextControl(vurlFrame, "TextVurl", "Computer: ", nullptr, nullptr,
        B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
    textVurl->SetDivider(textVurl->Bounds().right / 4);
    textVurl->SetEnabled(false);
    textVurl->SetRole(kit::ViewRole::Answers); // what the line mode prints

    textUser = new BTextControl(userFrame, "TextUser", "User: ", nullptr, nullptr,
        B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
    textUser->SetDivider(textUser->Bounds().right / 4);

    primeView->AddChild(textVurl);
    primeView->AddChild(textUser);

    buttonSayIt = new BButton(buttonFrame, "ButtonSayIt", "(Press Enter)", new BMessage(MSG_SAY_IT),
        B_FOLLOW_BOTTOM | B_FOLLOW_H_CENTER, B_WILL_DRAW | B_NAVIGABLE);
    primeView->AddChild(buttonSayIt);
    SetDefaultButton(buttonSayIt);

    textUser->MakeFocus(true);
    brainLoaded = false;
    SetSizeLimits(WINDOW_RECT.Width(), kLargestWidth, WINDOW_RECT.Height(), kLargestHeight);
}

VurlWindow::~VurlWindow()
{
    delete interpreter;
    // The panel (and the filter it owns) belongs to the window too; nothing else frees it.
    delete openPanel;
}

void VurlWindow::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case MSG_SAY_IT:
        SayIt();
        break;
    case MSG_LOAD_BRAIN:
        openPanel->Show();
        break;
    case MSG_ABOUT:
        be_app->PostMessage(B_ABOUT_REQUESTED);
        break;
    case MSG_QUIT:
        QuitRequested();
        break;
    case B_SIMPLE_DATA:
        // A drop loads on this thread, which already holds the window's lock.
        be_app->RefsReceived(message);
        break;
    default:
        BWindow::MessageReceived(message);
    }
}

void VurlWindow::SayIt()
{
    if (!brainLoaded) {
        BAlert* warning = new BAlert("LoadWarning", "There is currently no brain loaded.", "Cancel", "Load",
            nullptr, B_WIDTH_AS_USUAL, B_EVEN_SPACING, B_WARNING_ALERT);
        warning->SetShortcut(0, B_ESCAPE);
        if (warning->Go() == 1)
            openPanel->Show();
        return;
    }

    bool quit = false;
    VurlInterpreter::Choice choice;
    char* answer = interpreter->Respond(textUser->Text(), quit, &choice);
    if (trace)
        trace(answerTrace.Line(choice));
    textVurl->SetText(answer);
    textUser->SetText("");
    textUser->MakeFocus(true);
    z_del(answer);
    if (quit)
        QuitRequested();
}

bool VurlWindow::QuitRequested()
{
    be_app->PostMessage(B_QUIT_REQUESTED);
    return BWindow::QuitRequested();
}

void VurlWindow::Zoom(BPoint, float, float)
{
    ResizeTo(WINDOW_RECT.Width(), WINDOW_RECT.Height());
    MoveTo(WINDOW_RECT.LeftTop());
}

void VurlWindow::SetFileForTitle(const char* name)
{
    // Sized to fit: a long persona name is shown whole, never cut.
    static const char prefix[] = "Vurl - ";
    char* title = new char[sizeof prefix + std::strlen(name)];
    z_copy(title, prefix);
    z_cat(title, name);
    SetTitle(title);
    z_del(title);
}
