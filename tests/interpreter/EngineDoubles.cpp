#include "EngineDoubles.h"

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

std::time_t ScriptedPlatform::now;
std::deque<int> ScriptedPlatform::randResults;
int ScriptedPlatform::timeCalls;
int ScriptedPlatform::randCalls;
std::vector<unsigned> ScriptedPlatform::seeds;
std::vector<std::string> ScriptedPlatform::commands;

void ScriptedPlatform::Reset()
{
    now = 1000;
    randResults.clear();
    timeCalls = 0;
    randCalls = 0;
    seeds.clear();
    commands.clear();
}

namespace {

std::time_t ScriptedTime(std::time_t* out)
{
    ++ScriptedPlatform::timeCalls;
    if (out)
        *out = ScriptedPlatform::now;
    return ScriptedPlatform::now;
}

void ScriptedSrand(unsigned seed)
{
    ScriptedPlatform::seeds.push_back(seed);
}

int ScriptedRand()
{
    ++ScriptedPlatform::randCalls;
    if (ScriptedPlatform::randResults.empty())
        return 0;
    int result = ScriptedPlatform::randResults.front();
    ScriptedPlatform::randResults.pop_front();
    return result;
}

int ScriptedSystem(const char* command)
{
    ScriptedPlatform::commands.emplace_back(command);
    return 0;
}

} // namespace

VurlPlatform ScriptedPlatform::Calls()
{
    return { ScriptedTime, ScriptedSrand, ScriptedRand, ScriptedSystem };
}

std::string FixtureBrain(const std::string& fileName)
{
    std::ifstream file(std::string(VURL_SOURCE_DIR) + "/tests/interpreter/brains/" + fileName, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
