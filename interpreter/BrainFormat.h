#pragma once

// The one reader of the brain format, in the format's words: the heads of a kind as the
// answering phases meet them, the else blocks, a block's responses, and how a user line is
// compared with a stimulus. Respond answers from it and BrainAnalysis (behind vurl-brain's
// check, why and test) explains from it, so each rule of the format is written here once.
// Every search is BrainScan's, and so is every speed trick. The brain text is only read,
// and must outlive what refers to it.

#include "interpreter/BrainScan.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace BrainFormat {

using BrainScan::kElse;
using BrainScan::kElseQuestion;
using BrainScan::kEnd;
using BrainScan::kExact;
using BrainScan::kMarkerLength;
using BrainScan::kName;
using BrainScan::kPartial;
using BrainScan::kPartialQuestion;
using BrainScan::kResponse;
using BrainScan::kValueOffset;
using BrainScan::kVersion;

// The markers that head a block: the stimulus kinds, then the else kinds.
constexpr std::string_view kHeadMarkers[] = { BrainScan::kExact, BrainScan::kPartial, BrainScan::kPartialQuestion,
    BrainScan::kElse, BrainScan::kElseQuestion };

// The directives, read at the very start of a response: quit with the rest, show the rest in
// a box, run the rest through the shell. As the markers, each views a string literal.
constexpr std::string_view kQuit = "<q>";
constexpr std::string_view kBox = "<b>";
constexpr std::string_view kShell = "<sys>";

// A word item of a response, "@@" and the number of the user's word it becomes.
constexpr std::string_view kWordItem = "@@";

// The case folding of the "ABC...Z" to "abc...z" swap: the 26 ASCII capitals only.
inline char Fold(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// s, with its blanks at both ends left out (z_trimRange).
std::string_view Trimmed(std::string_view s);

// n>> name   (v>> version)   a header line: the first such marker, its separator, and the
// value up to the first line feed after the marker, untrimmed.
struct Header {
    int at; // of its marker; -1 when the brain has none
    std::string_view value; // empty too when the separator is the line feed
};
Header ReadHeader(std::string_view brain, std::string_view marker);

// A stimulus head as the phases meet it.
struct Head {
    int at; // of its marker
    // The first line feed at or after the value's start: the block's start. -1 when none is
    // left: then the head holds no stimulus and no block, and no head of its kind follows.
    int lineEnd;

    bool HasStimulus() const { return lineEnd >= 0; }
};

// s>> stimulus   (p>>, p?> alike)   the heads of one kind: the first marker in the text,
// then each next one sought from the line feed that ends the value before it, so a marker
// inside a visited head's value is no head.
class Heads {
public:
    // Every head; marker is kExact, kPartial or kPartialQuestion.
    Heads(std::string_view brain, std::string_view marker);
    // Only those that may answer, by the first characters of their values: a Line's
    // EqualStarts or InsideStarts.
    Heads(std::string_view brain, std::string_view marker, const BrainScan::StartFilter& mayAnswer);
    // The same, read from kept, the heads of a brain's kind kept from one walk to the next,
    // which the walk extends as far as it goes.
    Heads(BrainScan::HeadIndex& kept, const BrainScan::StartFilter& mayAnswer);

    Heads(const Heads&) = delete;
    Heads& operator=(const Heads&) = delete;

    // The next head in file order into head; false when none is left.
    bool Next(Head& head) { return search.Next(head.at, head.lineEnd); }

private:
    BrainScan::StartFilter mayAnswer;
    BrainScan::HeadSearch search;
};

// The head's stimulus: after its marker and separator, up to its line's end, trimmed. Empty
// for a head with no stimulus.
inline std::string_view Stimulus(std::string_view brain, const Head& head)
{
    if (!head.HasStimulus())
        return {};
    const int valueStart = head.at + kValueOffset;
    return Trimmed(brain.substr(valueStart, head.lineEnd - valueStart));
}

// e>>   (e?> for a question)   the else block of the line's kind: it starts at the first
// such marker, -1 when the brain has none; a later one is never read.
int ElseBlock(std::string_view brain, bool question);

// r>> response ... <<<   a block's responses: every "r>>" from the block's start up to the
// first "<<<" after it, several on one line included; none when no "<<<" follows.
class Responses {
public:
    explicit Responses(std::string_view brain);

    // Reads the block that starts at blockStart from its first response. Blocks opened in
    // the order of their starts take one pass over the text between them.
    void Open(int blockStart);

    // The open block's end marker, or -1.
    int End() const { return end; }

    // The marker of the open block's next response in file order, or -1 when none is left.
    int Next();

    // The number of the responses of the block that starts at blockStart.
    int Count(int blockStart);

    // The marker of that block's response numbered index, counted from 0 in file order;
    // index is less than Count. After Count of the same block, a short block is not searched
    // again.
    int At(int blockStart, int index);

private:
    BrainScan::MarkerSearch ends;
    BrainScan::MarkerSearch responses;
    int end = -1;
    int from = -1;
};

// r>> response   a response's text: after its marker and separator up to the next line
// feed (the text's end when none follows), untrimmed.
std::string_view ResponseText(std::string_view brain, int at);

// A user line, as the phases compare it with stimuli: case aside, for the 26 ASCII capitals
// only. A line ending in '?' is a question, answered by p?> and e?>.
class Line {
public:
    explicit Line(std::string_view typed);
    // The same, with the folded line kept in room, whose capacity a caller answering line
    // after line keeps from one to the next; room must outlive the Line.
    Line(std::string_view typed, std::string& room);

    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    bool IsQuestion() const { return question; }

    // s>>   the stimulus is the whole line.
    bool Equals(std::string_view stimulus) const
    {
        if (stimulus.size() != folded.size())
            return false;
        // From the end: stimuli that start as the line does ("what is ...") mostly differ there.
        for (std::size_t k = stimulus.size(); k > 0; --k) {
            if (Fold(stimulus[k - 1]) != folded[k - 1])
                return false;
        }
        return true;
    }

    // p>>   the stimulus occurs somewhere in the line; an empty stimulus occurs nowhere.
    bool Contains(std::string_view stimulus) const;

    // The heads whose stimuli may equal the line, or occur in it, for Heads.
    BrainScan::StartFilter EqualStarts() const { return BrainScan::StartFilter::Equal(folded); }
    BrainScan::StartFilter InsideStarts() const { return BrainScan::StartFilter::Inside(folded); }

private:
    std::string ownRoom;
    std::string_view folded;
    bool question;
};

} // namespace BrainFormat
