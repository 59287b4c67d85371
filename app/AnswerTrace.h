#pragma once
// What --trace says of each answer: the phase that chose it, the block that answered (the
// line of its head) and the drawn response's line, as `vurl-brain why` names them.

#include <string>
#include <string_view>
#include <vector>

#include "interpreter/VurlInterpreter.h"

class AnswerTrace {
public:
    // The brain now answering: its file's absolute path, and the text given to Load. The
    // trace names the file from the current folder when it lies under it.
    void Loaded(const std::string& path, std::string_view text);

    // One line without its line feed: "trace: PHASE FILE:LINE, response FILE:LINE";
    // "no response" for a block without one, "trace: none, no block answers" without a block.
    std::string Line(const VurlInterpreter::Choice& choice) const;

private:
    // The line, counted from 1, of a byte offset into the loaded text.
    int LineOf(int offset) const;

    std::string path;
    std::vector<int> lineStarts; // the offset each line after the first starts at
};
