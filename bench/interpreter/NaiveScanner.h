#pragma once

// The yardstick for Respond: the same answer found the plain way, every marker and line end
// sought with the standard library's substring search over a text measured afresh, the
// three phases written out as the format reads. The reseeding, the draw and the directives
// are the interpreter's own, so only the search differs.

class VurlInterpreter;

char* NaiveRespond(VurlInterpreter& interpreter, const char* brainText, const char* input, bool& quit);
