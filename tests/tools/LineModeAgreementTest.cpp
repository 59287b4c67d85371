// What vurl answers in its line mode is always one of the candidates `why` names for the
// line, expanded as the interpreter expands a drawn response.

#include "analysis/BrainAnalysis.h"
#include "interpreter/VurlInterpreter.h"
#include "library/ZString.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Runs vurl on prepared lines and checks its drawn answers against the static analysis of the same
// brain. For each brain the test collects lines, drops those whose block could quit or run a
// command, and feeds the rest to one vurl process through a file. The k-th printed answer is then
// looked up in the set of answers that the candidates for the k-th line expand to. Pairing by
// position needs exactly one printed answer per line, so the counts are compared first.
extern char** environ;

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The C library's clock and generator, and a shell that runs nothing.
struct NoShell : StandardPlatform {
    int system(const char*) override { return 0; }
};

// The answers a drawn candidate can give: AnalyzeOutput of it, shell commands never run.
std::set<std::string> PossibleAnswers(const BrainAnalysis::Explanation& why, const std::string& line)
{
    std::set<std::string> answers;
    // Without candidates the one accepted answer is the empty one, so vurl still has to print an
    // answer line for such input.
    if (why.responses.empty()) {
        answers.insert("");
        return answers;
    }
    NoShell platform;
    VurlInterpreter interpreter(nullptr, platform);
    for (const BrainAnalysis::Response& response : why.responses) {
        // AnalyzeOutput takes a char*, so each text goes in as a NUL-terminated array of its own,
        // one char longer than the text.
        char* copy = new char[response.text.size() + 1];
        std::copy(response.text.begin(), response.text.end(), copy);
        copy[response.text.size()] = '\0';
        bool quit = false;
        char* answer = interpreter.AnalyzeOutput(line.c_str(), copy, quit);
        // The set copies the answer, so the returned buffer can be released right after.
        // Candidates that expand to the same text merge into one entry.
        answers.insert(answer);
        z_del(answer);
    }
    return answers;
}

// A line whose block could end the conversation or run a command is left out: the first
// stops the run, the second would run on this machine.
bool SafeToAsk(const BrainAnalysis::Explanation& why)
{
    if (!why.block)
        return true;
    // One such response among several is enough to leave the line out, because the draw might pick
    // it. The tag counts only at the very start of the text.
    for (const BrainAnalysis::Response& response : why.responses) {
        if (response.text.compare(0, 3, "<q>") == 0 || response.text.compare(0, 5, "<sys>") == 0)
            return false;
    }
    return true;
}

// The answers vurl's line mode prints for lines, in order.
std::vector<std::string> LineModeAnswers(const std::string& brainPath, const std::vector<std::string>& lines)
{
    char folder[] = "/tmp/vurl-line-agreement-XXXXXX";
    EXPECT_NE(mkdtemp(folder), nullptr);
    std::string in = std::string(folder) + "/in";
    std::string out = std::string(folder) + "/out";
    {
        std::ofstream input(in, std::ios::binary);
        for (const std::string& line : lines)
            input << line << '\n';
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> environment = { "VURL_DISPLAY=line" };
    // An inherited VURL_DISPLAY is dropped, so the child finds a single value for it, "line",
    // whatever the caller's environment says.
    for (char** e = environ; *e; ++e) {
        if (std::string(*e).rfind("VURL_DISPLAY=", 0) != 0)
            environment.push_back(*e);
    }
    // The pointers are taken once the list is complete: a later push_back could move the strings
    // and leave these dangling.
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = VURL_PROGRAM;
    std::string brain = brainPath;
    char* argv[] = { program.data(), brain.data(), nullptr };
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, VURL_PROGRAM, &actions, nullptr, argv, envp.data()), 0);
    int status = 0;
    // The output file is complete only after the child has ended, so the wait has to come before
    // the read.
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);

    std::vector<std::string> answers;
    std::istringstream printed(ReadFile(out));
    const std::string prefix = "Computer: ";
    for (std::string line; std::getline(printed, line);) {
        // Other output is skipped. A bare prefix still counts as an answer, the empty string,
        // which keeps answers and lines in step.
        if (line.rfind(prefix, 0) == 0)
            answers.push_back(line.substr(prefix.size()));
    }
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());
    return answers;
}

TEST(LineModeAgreement, VurlAnswersWithOneOfTheCandidatesWhyNames)
{
    const std::string root = VURL_SOURCE_DIR;
    const char* const brains[] = { "/brains/juniper.brn", "/brains/pebble.brn", "/tests/interpreter/brains/selection.brn",
        "/brains/margot.brn",
        "/tests/interpreter/brains/scripts.brn",
        "/tests/tools/brains/warnings.brn", "/tests/app/brains/greeter.brn" };
    // The fixed seed gives the same mix of upper and lower case on every run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    for (const char* name : brains) {
        SCOPED_TRACE(name);
        const std::string path = root + name;
        BrainAnalysis analysis(ReadFile(path));
        // Every stimulus of the brain, in several shapes, and some lines nothing matches.
        std::vector<std::string> candidates = { "", "?", "nothing at all", "why is that?" };
        // The probe is a control byte that ordinary stimuli do not contain, so the search goes
        // past them and lists them as tried. The second probe ends in "?" to go through the search
        // as a question.
        for (const char* probe : { "\x01", "\x01?" }) {
            for (const BrainAnalysis::Block* block : analysis.Explain(probe).tried) {
                std::string shout = block->stimulus;
                // The stimulus "hello" may become "hELlo", which gives the lines "hello", "hELlo
                // indeed" and "and hELlo?". Only ASCII letters change, so bytes of other
                // characters stay intact.
                for (char& c : shout) {
                    if (c >= 'a' && c <= 'z' && random() % 2)
                        c = static_cast<char>(c - 'a' + 'A');
                }
                candidates.push_back(block->stimulus);
                candidates.push_back(shout + " indeed");
                candidates.push_back("and " + shout + "?");
            }
        }
        std::vector<std::string> lines;
        for (const std::string& line : candidates) {
            if (SafeToAsk(analysis.Explain(line)))
                lines.push_back(line);
        }
        std::vector<std::string> answers = LineModeAnswers(path, lines);
        // This must stop the test: with fewer answers than lines, the loop below would pair the
        // wrong ones and index past the end.
        ASSERT_EQ(answers.size(), lines.size()) << "vurl left lines unanswered";
        for (std::size_t k = 0; k < lines.size(); ++k) {
            SCOPED_TRACE("line \"" + lines[k] + "\"");
            // The line is passed along with its candidates because a response may quote words of
            // it.
            std::set<std::string> possible = PossibleAnswers(analysis.Explain(lines[k]), lines[k]);
            EXPECT_EQ(possible.count(answers[k]), 1u) << "vurl answered \"" << answers[k] << "\"";
        }
    }
}

} // namespace
