#include "BrainAnalysis.h"
#include "BrainTool.h"

#include <cstdio>

int CheckCommand(const std::vector<std::string>& brains, bool warningsAreErrors)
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
                || (diagnostic.severity == BrainAnalysis::Severity::Warning && warningsAreErrors)) {
                severity = "error";
                failed = true;
            } else if (diagnostic.severity == BrainAnalysis::Severity::Warning) {
                severity = "warning";
            }
            std::printf("%s:%d:%d: %s: %s\n", path.c_str(), diagnostic.line, diagnostic.column, severity,
                diagnostic.text.c_str());
        }
    }
    std::fflush(stdout);
    return unreadable ? 2 : failed ? 1 : 0;
}
