#pragma once

#include "interpreter/BrainScan.h"
#include "interpreter/VurlPlatform.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class ZBlooper;

// Holds one brain as raw text and answers the user's lines from it. Every problem goes to
// the reporter; no operation fails. Operations must not overlap: the owner calls them from
// one thread at a time.
class VurlInterpreter {
public:
    // Takes ownership of blooper, which may be null (reports are then dropped); platform
    // stays the caller's and must outlive the interpreter.
    explicit VurlInterpreter(ZBlooper* blooper, VurlPlatform& platform = VurlPlatform::Standard());
    ~VurlInterpreter();

    VurlInterpreter(const VurlInterpreter&) = delete;
    VurlInterpreter& operator=(const VurlInterpreter&) = delete;

    // Room for a brain's text that a reader fills and Load then keeps as the brain, so that
    // a brain read from a file is never copied. Its bytes start uninitialised.
    class TextBuffer {
    public:
        TextBuffer() = default;
        // Room for `capacity` bytes of text (and for what Load appends after them).
        explicit TextBuffer(std::size_t capacity);

        char* Data() { return data.get(); }
        const char* Data() const { return data.get(); }
        std::size_t Capacity() const { return capacity; }
        // The bytes of the text, from the start: at most the capacity.
        std::size_t Size() const { return size; }
        void SetSize(std::size_t bytes);
        std::string_view View() const { return { data.get(), size }; }

    private:
        friend class VurlInterpreter;
        std::unique_ptr<char[]> data;
        std::size_t capacity = 0;
        std::size_t size = 0;
    };

    // Replaces the brain with text and reads its name and version, reporting a missing
    // "n>>" or "v>>" and a version other than "5" or "5.1". The text ends at its first NUL;
    // it may be of any size. The first form copies the text, which stays the caller's; the
    // second keeps the buffer itself.
    void Load(const char* text);
    void Load(TextBuffer text);

    // New heap copies of the persona's name and the brain's language version; release
    // them with z_del.
    char* GetName();
    char* GetVersion();

    // What Respond chose for a line, as byte offsets into the text given to Load.
    struct Choice {
        enum class Phase { Exact, Partial, Else, None };
        Phase phase = Phase::None;
        int head = -1; // the answering block's head marker; -1 with Phase::None
        int response = -1; // the drawn response's "r>>"; -1 when the block has none
    };

    // The answer to one user line: the chosen block's response, drawn at random and
    // expanded by AnalyzeOutput. Reseeds the generator on every call. Release the answer
    // with z_del; it is z_empty() after a report (empty brain, missing else block) and
    // for a block with no response. input is only read. When chosen is not null, it
    // receives the block and response the answer came from.
    char* Respond(const char* input, bool& quit, Choice* chosen = nullptr);

    // Expands a response's directives: "@@" items become the user's chosen word, then a
    // leading "<q>" sets quit and answers the rest, "<b>" shows the rest through the
    // reporter and "<sys>" runs it through the shell, both answering z_empty(). Consumes
    // response (returns it or releases it); never sets quit to false.
    char* AnalyzeOutput(const char* input, char* response, bool& quit);

protected:
    // The same, keeping at most keptHeads heads of a stimulus kind from one line to the next
    // (BrainScan::HeadIndex), so that tests can walk past the bound with small brains.
    VurlInterpreter(ZBlooper* blooper, VurlPlatform& platform, int keptHeads);

    ZBlooper* blooper;
    // The brain's text, one appended line feed and a NUL; the empty string before any Load.
    char* brainText;
    // A heap string or z_empty().
    char* name;
    char* version;

private:
    char* Choose(const char* input, bool& quit, Choice& choice);
    char* ReadHeaderValue(std::string_view marker, const char* missingReport);
    char* CarryOutDirective(char* text, bool& quit);
    void Reseed();
    void Report(const char* message);
    void Report(const char* message, const char* detail);

    // The length of brainText, taken when it is loaded: the text never changes in between.
    std::size_t brainLength;
    // Where the statement's and the question's else blocks start, sought the first time a line
    // of that kind needs one and kept until the next Load: with the heads kept too, a line
    // that no stimulus answers reads no text after the first.
    static constexpr int kNotSought = -2;
    int elseBlocks[2] = { kNotSought, kNotSought };
    // The heads of each stimulus kind as the phases walk them, kept as far as a line's walk
    // has gone and until the next Load: a later line's phase reads a list, not the text.
    BrainScan::HeadIndex exactHeads;
    BrainScan::HeadIndex partialHeads;
    BrainScan::HeadIndex partialQuestionHeads;
    VurlPlatform& platform;
    // Where Respond folds the user line: kept from one line to the next, so that folding
    // allocates only when a line is longer than every one before it.
    std::string foldedLine;
};
