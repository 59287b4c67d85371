#pragma once
// The line mode's editor for a person at a terminal: a prompt (the input field's label), line
// editing and a history of the lines typed in this run (Up and Down recall them, Ctrl+R
// searches back), through libedit, which also reads the person's ~/.editrc. Keys are decoded
// by the locale's character set (LC_ALL, LC_CTYPE, LANG), and a line reaches the program in
// it; bytes that do not decode pass through as they were typed, as they would from a pipe.
//
// While the editor lives, SIGINT, SIGTERM, SIGHUP and SIGQUIT (those not ignored) first give
// the terminal back its own modes and then do what they did before; SIGTSTP does the same and
// takes the editor's modes again on fg; SIGWINCH makes the editor take the new width.

#include <cstdio>
#include <locale.h>
#include <memory>
#include <string>

struct editline;
struct historyW;

namespace kit {

class WakePipe;

class LinePrompt {
public:
    // Whether the line editor can be had: libedit is loaded the first time this is asked.
    static bool Available();

    // Reads keys from the terminal `input`, shows the prompt and the line on `echo` (the same
    // terminal); a readable `stop` descriptor ends a Read at once. `program` is the name the
    // editor's settings file (~/.editrc) knows the program by. Call on the thread that reads.
    LinePrompt(int input, std::FILE* echo, int stop, const std::string& program);
    ~LinePrompt();
    LinePrompt(const LinePrompt&) = delete;
    LinePrompt& operator=(const LinePrompt&) = delete;

    enum class Result {
        Line, // `line` holds what was typed, without its line feed
        End, // the person ended the input (Ctrl+D on an empty line) or the terminal hung up
        Stopped, // `stop` became readable
        Failed, // reading failed: `error` says why
    };
    // Shows `prompt` (the input field's label), then reads one line.
    Result Read(const std::string& prompt, std::string& line, int& error);

private:
    static const char* Prompt(editline* editor);
    static int ReadCharacter(editline* editor, wchar_t* character);
    int NextCharacter(wchar_t* character);
    // One byte from the terminal: 1, 0 at its end, -1 on an error, -2 when stopped.
    int NextByte(unsigned char& byte);

    const int input_;
    const int stop_;
    locale_t locale_ = locale_t(0);
    editline* editor_ = nullptr;
    historyW* history_ = nullptr;
    std::unique_ptr<WakePipe> signalled_;
    std::string prompt_; // shown by the Read under way
    std::string undecoded_; // bytes read past an undecodable one, still to decode
    bool stopped_ = false;
    int error_ = 0;
};

} // namespace kit
