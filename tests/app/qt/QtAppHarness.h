#pragma once
// Runs the real Vurl application on the Qt display, as the program does, with the kit's Qt
// harness (its GUI thread, script thread and widget finders).

#include <string>
#include <utility>
#include <vector>

#include "app/VurlApplication.h"
#include "app/VurlProgram.h"
#include "tests/kit/qt/QtHarness.h"

class QtAppHarness : public QtHarness {
protected:
    kit::ProgramInfo Program() const override { return VurlProgram(); }

    static std::string SourcePath(const std::string& relative)
    {
        return std::string(VURL_SOURCE_DIR) + "/" + relative;
    }
    static std::string Greeter() { return SourcePath("tests/app/brains/greeter.brn"); }

    // Runs the application opened with `documents` and `script` beside it, until the
    // application quits; it is asked to quit when the script has ended.
    void Run(std::vector<std::string> documents, const std::function<void()>& script)
    {
        BApplication::SetLaunchDocuments(std::move(documents));
        RunWith([] { new VurlApplication(); }, script);
    }
};
