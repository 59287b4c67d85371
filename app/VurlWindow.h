#pragma once

#include "kit/interface/Window.h"

#include <functional>
#include <string>

#include "app/AnswerTrace.h"

class BButton;
class BFilePanel;
class BMenu;
class BMenuBar;
class BTextControl;
class VurlInterpreter;

// The frame the window opens at, its minimum size, and what the zoom box restores.
extern const BRect WINDOW_RECT;

enum : uint32 {
    MSG_SAY_IT = FourCC("BUTT"),
    MSG_LOAD_BRAIN = FourCC("MFld"),
    MSG_ABOUT = FourCC("MFab"),
    MSG_QUIT = FourCC("MFqt"),
};

// The program's one window: the "Computer: " field that shows answers, the "User: " field
// for the person's line, the say-it button, the File menu and the open panel for brains.
// It owns the interpreter. Every handler runs on the window's thread.
class VurlWindow : public BWindow {
public:
    // `trace`, when set, takes one line for each answer.
    explicit VurlWindow(std::function<void(const std::string&)> trace = {});
    ~VurlWindow() override;

    void MessageReceived(BMessage* message) override;
    // Asks the application to quit, so closing the window ends the program.
    bool QuitRequested() override;
    // Always puts the window back at WINDOW_RECT, whatever the kit proposes.
    void Zoom(BPoint origin, float width, float height) override;

    // Sets the title to "Vurl - " followed by name; name stays the caller's.
    void SetFileForTitle(const char* name);

private:
    friend class VurlApplication;
    void SayIt();

    VurlInterpreter* interpreter;
    bool brainLoaded;
    std::function<void(const std::string&)> trace;
    AnswerTrace answerTrace;
    BFilePanel* openPanel;
    BMenuBar* menuBar;
    BMenu* fileMenu;
    BView* primeView;
    BTextControl* textVurl;
    BTextControl* textUser;
    BButton* buttonSayIt;
    BRect viewFrame;
};
