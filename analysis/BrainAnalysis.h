#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// What the interpreter makes of a brain's text, found with the interpreter's own searches,
// folding and trimming: the blocks it reads, the block and candidates it answers a line
// from, and the places where what it reads differs from what an author likely meant.
// Nothing here calls the platform; the text is only read.
class BrainAnalysis {
public:
    enum class Severity { Error, Warning, Note };

    // LINE and COLUMN count from 1; COLUMN counts bytes.
    struct Place {
        int line;
        int column;
        std::string text; // what is said of the place
    };

    struct Diagnostic {
        int line;
        int column;
        Severity severity;
        std::string text;
        std::string name = ""; // the kind's name, as -Wno-NAME takes it; empty for an unnamed kind
        std::vector<Place> related = {}; // the other places it points at
        int endColumn = 0; // one past the word it points at, on the same line (at least column)

        // A mechanical repair: `length` bytes at LINE:COLUMN replaced with `text`.
        struct FixIt {
            int line;
            int column;
            int length;
            std::string text;
            std::string title; // what it does, for an editor's menu
        };
        std::vector<FixIt> fixes = {};
    };

    // Every name a diagnostic can have, for the tools' switches and their documentation.
    static const std::vector<std::string_view>& Names();

    struct Response {
        int line;
        int column; // of its "r>>"
        // As the draw hands it on: the rest of the marker's line after one separator, trimmed.
        std::string text;
    };

    struct Block {
        int line;
        int column; // of its head's marker
        std::string marker; // "s>>", "p>>", "p?>", "e>>" or "e?>"
        std::string stimulus; // trimmed, unfolded; empty for an else block
    };

    enum class Phase { Exact, Partial, Else, None };

    struct Explanation {
        bool question = false;
        Phase phase = Phase::None;
        const Block* block = nullptr; // null when no block answers
        // The answering block's candidates in file order: a draw i out of n takes
        // responses[n - 1 - i]. Empty for a block with no response.
        std::vector<Response> responses;
        std::string report; // with Phase::None: the message and detail the interpreter reports
        std::vector<const Block*> tried; // stimuli compared before the answer was found, in order
    };

    // text is a brain file's whole content, as Load would be given it (it ends at a NUL).
    explicit BrainAnalysis(std::string_view text);

    // Sorted by line, then column.
    const std::vector<Diagnostic>& Diagnostics() const { return diagnostics; }

    // How Respond chooses for this user line. The result points into this analysis.
    Explanation Explain(std::string_view line) const;

    // Every block the interpreter reads.
    const std::vector<Block>& Blocks() const { return blocks; }

    // A block's candidates in file order, as Explain gives them; block is one of Blocks().
    std::vector<Response> ResponsesOf(const Block& block) const
    {
        return CandidatesOf(static_cast<int>(&block - blocks.data()));
    }

private:
    // A head the interpreter reads: a stimulus marker its search for that kind reaches, or
    // the first else marker of a kind.
    struct Head {
        int at; // the marker's offset
        std::string marker;
        bool hasStimulus; // false for a stimulus marker with no line feed after its value
        int valueStart;
        int valueEnd; // the line feed that ends the value
    };

    // Where a block's body lies: from its start to its end marker (-1 when none follows).
    struct BlockRange {
        int head; // index into heads
        int start;
        int end;
        // The "r>>" it counts: responses[first] up to, not including, responses[last].
        int first = 0;
        int last = 0;
        std::string folded; // the stimulus as Respond compares it
    };

    void ReadHeads();
    void ReadBlocks();
    void CheckHeader();
    void CheckStimuli();
    void CheckBlocks();
    void CheckResponses();
    void CheckMarkersInsideLines();
    void CheckMarkerTypos();
    void CheckEchoes();
    void AddFix(int offset, int length, std::string text, std::string title);
    void CheckStrayResponse(int at);
    void CheckEncodingAtEnds(int first, int end, const char* what, char separator);
    void CheckText();

    std::vector<Response> CandidatesOf(int block) const;
    int OwnerOfResponse(int at) const; // the block that counts the "r>>" at `at`, or -1
    void Add(
        int offset, Severity severity, const char* name, std::string text, std::vector<Place> related = {});
    Place PlaceOf(int offset, std::string text) const;
    int LineOf(int offset) const;
    int ColumnOf(int offset) const;
    bool StartsLine(int offset) const;
    std::string Where(int offset) const;

    std::string text; // as loaded: up to the first NUL, plus the appended line feed
    bool cutAtNul = false;
    std::vector<int> lineStarts;
    std::vector<Head> heads;
    std::vector<Block> blocks;
    std::vector<BlockRange> ranges; // one per block
    std::vector<int> exactChain, partialChain, questionChain; // indexes into blocks
    int elseBlock = -1;
    int questionElseBlock = -1;
    std::vector<Diagnostic> diagnostics;
    std::vector<int> ends; // every "<<<", in order
    std::vector<int> responses; // every "r>>", in order
    std::vector<int> responseOwner; // for each "r>>", the nearest block that counts it, or -1
    std::map<int, int> endOwner; // "<<<" -> the first block it ends
    std::map<std::size_t, std::pair<int, int>>
        causeOf; // a typo's diagnostic -> the earlier line:column it causes
};
