#include "BrainAnalysis.h"
#include "BrainTool.h"

#include <string>

int CheckCommand(const std::vector<std::string>& brains, WarningsFail warningsFail)
{
    bool unreadable = false;
    bool failed = false;
    for (const std::string& path : brains) {
        std::string text;
        if (!ReadBrainToolFile(path, text)) {
            unreadable = true;
            continue;
        }
        BrainAnalysis analysis(text);
        for (const BrainAnalysis::Diagnostic& diagnostic : analysis.Diagnostics()) {
            const char* severity = "note";
            if (diagnostic.severity == BrainAnalysis::Severity::Error
                || (diagnostic.severity == BrainAnalysis::Severity::Warning && warningsFail == WarningsFail::Yes)) {
                severity = "error";
                failed = true;
            } else if (diagnostic.severity == BrainAnalysis::Severity::Warning) {
                severity = "warning";
            }
            PrintLine(path + ":" + std::to_string(diagnostic.line) + ":" + std::to_string(diagnostic.column) + ": "
                + severity + ": " + diagnostic.text);
        }
    }
    return FinishOutput(unreadable ? 2 : failed ? 1 : 0);
}
