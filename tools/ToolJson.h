#pragma once

#include "tools/BrainTool.h"

#include <nlohmann/json.hpp>

// The tools' machine-readable output: every value a JSON document, printed on one line.

// {"file", "line", "column", "message"}
nlohmann::ordered_json PlaceJson(const ToolPlace& place);

// {"file", "line", "column", "severity", "message", "related": [place...]}
nlohmann::ordered_json DiagnosticJson(const ToolDiagnostic& diagnostic);

class BrainReplay;

// What `why --format=json` prints for one line: the phase, the block and the candidates as
// the person sees them.
nlohmann::ordered_json WhyJson(BrainReplay& replay, const std::string& path, const std::string& line);

// Prints value as one line. Bytes that are not UTF-8 (a Latin-1 brain) show as U+FFFD, as
// JSON can only carry Unicode text.
void PrintJson(const nlohmann::ordered_json& value);
