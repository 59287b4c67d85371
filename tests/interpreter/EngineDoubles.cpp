/*
 * Implements recording replacements for the interpreter's reporter and platform calls, plus a
 * reader for brain files. The reporter appends to a vector that the test owns, so the log can
 * still be read once the reporter is gone, but the vector must outlive it. The platform keeps its
 * records in its own fields until Reset.
 */
#include "tests/interpreter/EngineDoubles.h"

#include <fstream>
#include <ostream>
#include <sstream>

std::ostream& operator<<(std::ostream& out, const Report& report)
{
    return out << "Show/" << report.form << "(\"" << report.message << "\", \"" << report.detail << "\")";
}

RecordingBlooper::RecordingBlooper(std::vector<Report>& log, bool* destroyed)
    : ZBlooper("Vurl", "INTERPRETER ERROR")
    , log(log)
    , destroyed(destroyed)
{
}

RecordingBlooper::~RecordingBlooper()
{
    if (destroyed)
        *destroyed = true;
}

void RecordingBlooper::Show(const char* message)
{
    log.push_back({ 1, message, "" });
}

void RecordingBlooper::Show(const char* message, const char* detail)
{
    log.push_back({ 2, message, detail });
}

void ScriptedPlatform::Reset()
{
    now = 1000;
    randResults.clear();
    timeCalls = 0;
    randCalls = 0;
    seeds.clear();
    commands.clear();
}

std::time_t ScriptedPlatform::time(std::time_t* out)
{
    ++timeCalls;
    if (out)
        *out = now;
    return now;
}

void ScriptedPlatform::srand(unsigned seed)
{
    seeds.push_back(seed);
}

int ScriptedPlatform::rand()
{
    ++randCalls;
    // An empty queue still counts the call, and front() on it would be undefined.
    if (randResults.empty())
        return 0;
    int result = randResults.front();
    randResults.pop_front();
    return result;
}

int ScriptedPlatform::system(const char* command)
{
    commands.emplace_back(command);
    return 0;
}

std::string FixtureBrain(const std::string& fileName)
{
    // Binary mode keeps carriage returns as stored. A file that does not open gives an empty
    // string.
    std::ifstream file(std::string(VURL_SOURCE_DIR) + "/tests/interpreter/brains/" + fileName, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
