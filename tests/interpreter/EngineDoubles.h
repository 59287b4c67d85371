#pragma once

#include "interpreter/VurlPlatform.h"
#include "library/ZBlooper.h"

#include <ctime>
#include <deque>
#include <string>
#include <vector>

// One Show call as the interpreter made it.
struct Report {
    int form; // 1: Show(message), 2: Show(message, detail)
    std::string message;
    std::string detail;

    bool operator==(const Report& other) const
    {
        return form == other.form && message == other.message && detail == other.detail;
    }
};

std::ostream& operator<<(std::ostream& out, const Report& report);

// A reporter that records every Show call, in order.
class RecordingBlooper : public ZBlooper {
public:
    explicit RecordingBlooper(std::vector<Report>& log, bool* destroyed = nullptr);
    ~RecordingBlooper() override;

    void Show(const char* message) override;
    void Show(const char* message, const char* detail) override;

private:
    std::vector<Report>& log;
    bool* destroyed;
};

// Platform calls under the test's control: a fixed clock, generator values given in advance,
// and a shell that only records. Reset gives it the state it starts with.
class ScriptedPlatform : public VurlPlatform {
public:
    ScriptedPlatform() { Reset(); }

    std::time_t time(std::time_t* out) override;
    void srand(unsigned seed) override;
    int rand() override;
    int system(const char* command) override;

    void Reset();

    std::time_t now;
    std::deque<int> randResults; // rand() gives 0 once they run out
    int timeCalls;
    int randCalls;
    std::vector<unsigned> seeds;
    std::vector<std::string> commands;
};

// The text of a fixture brain under tests/interpreter/brains/.
std::string FixtureBrain(const std::string& fileName);

#include "interpreter/VurlInterpreter.h"

// Reads the interpreter's fields, for checks on what it stores.
class ProbedInterpreter : public VurlInterpreter {
public:
    using VurlInterpreter::VurlInterpreter;
    const char* BrainText() const { return brainText; }
    const char* Name() const { return name; }
    const char* Version() const { return version; }
};
