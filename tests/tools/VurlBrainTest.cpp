// vurl-brain run as a program: what it prints on each stream and how it exits.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Runs vurl-brain as a child process and pins down its exit status, standard output and standard
// error for the commands check, why, test and record. Each test gets a temporary folder from the
// fixture, writes small brains and transcripts there, and calls Start, which redirects the child's
// streams to files and returns their contents. Most expectations compare whole outputs, so line
// numbers inside the inline brains matter. Across the tests, status 0 is success, 1 means that
// findings or failures were reported, and 2 means that the command could not do its work.
extern char** environ;

namespace {

// The paths below are built from kSource, so it has to stay first: constants of one file are
// initialised in the order they are written.
const std::string kSource = VURL_SOURCE_DIR;
const std::string kJuniper = kSource + "/brains/juniper.brn";
const std::string kWarnings = kSource + "/tests/tools/brains/warnings.brn";
const std::string kBroken = kSource + "/tests/tools/brains/broken.brn";

// A status of -1 is left when the program could not be started, so it cannot be mistaken for an
// exit code, which lies between 0 and 255.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// "FILE:LINE:COLUMN: SEVERITY" of a diagnostic line, or "" when the line has another form.
std::string DiagnosticStart(const std::string& line)
{
    // For "a.brn:10:1: warning: text" the severity is found at 10. The loop below steps back over
    // ":1" to 8 and over ":10" to 5, which leaves "a.brn" as the file. The result is the first 10
    // + 11 - 2 = 19 characters, "a.brn:10:1: warning".
    for (const char* severity : { ": error: ", ": warning: ", ": note: " }) {
        std::size_t at = line.find(severity);
        // A severity with no text after it does not count as a diagnostic.
        if (at == std::string::npos || at + std::strlen(severity) == line.size())
            continue;
        // Back over ":COLUMN" and ":LINE", each a number.
        std::size_t end = at;
        for (int field = 0; field < 2; ++field) {
            std::size_t colon = line.rfind(':', end - 1);
            // Rejects a missing colon, an empty number, and a field with anything but digits in
            // it. The search for a non-digit may run on to the colon at end or beyond, which is
            // why its result is compared with end.
            if (colon == std::string::npos || colon + 1 == end
                || line.find_first_not_of("0123456789", colon + 1) < end)
                return "";
            end = colon;
        }
        // An end of 0 means that nothing stands before the line number, so there is no file name.
        // The 2 takes off the closing ": ".
        return end > 0 ? line.substr(0, at + std::strlen(severity) - 2) : "";
    }
    return "";
}

std::string CurrentFolder()
{
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

// Every test works in a folder of its own, created by SetUp and removed with everything in it by
// TearDown. Start keeps the child's streams there under the names stdin, stdout and stderr, so a
// test must not use these for its own files. Each run overwrites them.
class VurlBrain : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vurl-brain-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string Write(const std::string& name, const std::string& text)
    {
        std::string path = dir + "/" + name;
        // The stream is a temporary that is closed at the end of this statement, so the text is on
        // disk before the path is handed out. A file of the same name is replaced.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Runs vurl-brain with args, input on its standard input; its standard output is a file
    // that the result holds, or the descriptor `output` when one is given.
    Result Start(const std::vector<std::string>& args, const std::string& input = "", int output = -1)
    {
        // Files instead of pipes let the parent simply wait: neither a large input nor a large
        // output can fill a pipe and block both sides.
        std::string in = Write("stdin", input);
        std::string out = dir + "/stdout";
        std::string err = dir + "/stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        // The descriptor is duplicated onto the child's standard output. The caller's own copy
        // stays open, and closing it remains the caller's task.
        if (output >= 0)
            posix_spawn_file_actions_adddup2(&actions, output, 1);
        else
            posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> all = { VURL_BRAIN };
        all.insert(all.end(), args.begin(), args.end());
        // argv needs writable char pointers and a null at the end. They point into the strings of
        // all, which must neither change nor go away before the spawn.
        std::vector<char*> argv;
        for (std::string& arg : all)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        Result run;
        if (posix_spawn(&pid, VURL_BRAIN, &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            // A child killed by a signal is reported as a shell does it, 128 plus the signal
            // number, so SIGPIPE, 13, would give 141.
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        // With a descriptor given, this run did not write the stdout file, and one left by an
        // earlier Start must not be taken for its output.
        run.out = output >= 0 ? "" : ReadAll(out);
        run.err = ReadAll(err);
        return run;
    }

    // Runs vurl-brain with its standard output on a terminal, and gives what the terminal got.
    std::string StartOnTerminal(const std::vector<std::string>& args)
    {
        // O_NOCTTY, here and for the other end, keeps the new terminal from becoming the
        // controlling terminal of the test process.
        int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return "no terminal";
        int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
        // Raw, so the terminal hands on exactly the bytes written.
        termios mode = {};
        tcgetattr(terminal, &mode);
        cfmakeraw(&mode);
        tcsetattr(terminal, TCSANOW, &mode);
        // Nothing reads the master while the child runs, so what it prints has to fit into the
        // terminal's buffer; more would block the child and this call with it.
        Start(args, "", terminal);
        close(terminal);
        std::string got;
        char buffer[4096];
        pollfd ready = { master, POLLIN, 0 };
        // The child has ended, so whatever it wrote is already waiting and a timeout of 0 is
        // enough. The loop ends when poll reports no more data to read.
        while (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN)) {
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        close(master);
        return got;
    }

    std::string dir;
};

TEST_F(VurlBrain, UsageErrorsExitTwoWithAMessage)
{
    struct Row {
        std::vector<std::string> args;
        const char* message;
    };
    // The rows cover a lack of command or operands, options that are unknown or belong to another
    // command, a value given to an option without one, and an option whose value is absent. The
    // empty argument list runs the program bare.
    const Row rows[] = {
        { {}, "vurl-brain: a command is needed\n" },
        { { "lint", kJuniper }, "vurl-brain: unknown command 'lint'\n" },
        { { "check" }, "vurl-brain: check needs at least one BRAIN\n" },
        { { "why" }, "vurl-brain: why needs a BRAIN\n" },
        { { "test", kJuniper }, "vurl-brain: test needs a BRAIN and at least one TRANSCRIPT\n" },
        { { "check", "--verbose", kJuniper }, "vurl-brain: unknown option '--verbose' for check\n" },
        { { "why", "--all", kJuniper }, "vurl-brain: unknown option '--all' for why\n" },
        { { "check", "-x", kJuniper }, "vurl-brain: unknown option '-x' for check\n" },
        { { "--bogus", "check", kJuniper }, "vurl-brain: unknown option '--bogus'\n" },
        { { "check", "--werror=yes", kJuniper }, "vurl-brain: option '--werror' takes no value\n" },
        { { "why", kJuniper, "--format" }, "vurl-brain: option '--format' requires an argument\n" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        Result run = Start(row.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind(row.message, 0), 0u) << run.err;
        // The whole text is compared, so the hint must follow the message and nothing else may be
        // printed. One operand has to be a std::string, since two C strings cannot be added.
        EXPECT_EQ(run.err, row.message + std::string("Try 'vurl-brain --help' for more information.\n"));
    }
}

TEST_F(VurlBrain, HelpAndVersion)
{
    Result help = Start({ "--help" });
    EXPECT_EQ(help.status, 0);
    // Only the start of the help text is fixed here. The other forms are then compared with this
    // output in full, so the wording can change in one place.
    EXPECT_EQ(help.out.rfind("Usage: vurl-brain check [--werror] ", 0), 0u);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(Start({ "why", "--help" }).out, help.out);

    Result version = Start({ "--version" });
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("vurl-brain 2.1.0\nCopyright (C) 2026 the Vurl developers\n", 0), 0u)
        << version.out;
    // The short forms that vurl takes too.
    EXPECT_EQ(Start({ "-V" }).out, version.out);
    EXPECT_EQ(Start({ "-h" }).out, help.out);
    // Long options abbreviate, as vurl's do.
    EXPECT_EQ(Start({ "--vers" }).out, version.out);
    EXPECT_EQ(Start({ "check", "--he" }).out, help.out);
}

TEST_F(VurlBrain, UnreadableFilesAreNamedWithTheReason)
{
    const std::string missing = dir + "/missing.brn";
    struct Row {
        std::vector<std::string> args;
        std::string message;
    };
    // Each row expects exactly one message. In the "test" rows one of the two operands is
    // readable, which shows that the message names the one that is not, whether brain or
    // transcript.
    const Row rows[] = {
        { { "check", missing }, "vurl-brain: " + missing + ": No such file or directory\n" },
        { { "check", dir }, "vurl-brain: " + dir + ": Is a directory\n" },
        { { "why", missing, "hello" }, "vurl-brain: " + missing + ": No such file or directory\n" },
        { { "test", missing, kJuniper }, "vurl-brain: " + missing + ": No such file or directory\n" },
        { { "test", kJuniper, missing }, "vurl-brain: " + missing + ": No such file or directory\n" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        Result run = Start(row.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, row.message);
    }
    // The readable brains of the same run are still checked.
    Result mixed = Start({ "check", missing, kBroken });
    // kBroken alone gives status 1, as the table of the next test shows; a file that cannot be
    // read outranks that with 2.
    EXPECT_EQ(mixed.status, 2);
    EXPECT_NE(mixed.out.find(kBroken + ":2:1: error: "), std::string::npos);
}

TEST_F(VurlBrain, CheckPrintsOneDiagnosticPerLineAndExitsByTheWorst)
{
    struct Row {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::vector<std::string> starts; // the lines' FILE:LINE:COLUMN: SEVERITY parts, in order
    };
    const Row rows[] = {
        { "clean", { "check", kJuniper }, 0, {} },
        // The earlier stimulus a shadowed one points at comes as a note of its own.
        { "warnings only", { "check", kWarnings }, 0,
            { kWarnings + ":10:1: warning", kWarnings + ":6:1: note", kWarnings + ":18:1: warning",
                kWarnings + ":14:1: note", kWarnings + ":23:11: warning", kWarnings + ":24:10: warning" } },
        { "warnings as errors", { "check", "--werror", kWarnings }, 1,
            { kWarnings + ":10:1: error", kWarnings + ":6:1: note", kWarnings + ":18:1: error",
                kWarnings + ":14:1: note", kWarnings + ":23:11: error", kWarnings + ":24:10: error" } },
        { "one kind left out", { "check", "-Wno-shadowed", kWarnings }, 0,
            { kWarnings + ":23:11: warning", kWarnings + ":24:10: warning" } },
        { "one kind left out, then back",
            { "check", "-Wno-shadowed", "-Wshadowed", "-Wno-word-dropped", kWarnings }, 0,
            { kWarnings + ":10:1: warning", kWarnings + ":6:1: note", kWarnings + ":18:1: warning",
                kWarnings + ":14:1: note", kWarnings + ":24:10: warning" } },
        { "one kind as errors", { "check", "-Werror=directive-as-text", kWarnings }, 1,
            { kWarnings + ":10:1: warning", kWarnings + ":6:1: note", kWarnings + ":18:1: warning",
                kWarnings + ":14:1: note", kWarnings + ":23:11: warning", kWarnings + ":24:10: error" } },
        { "errors are not switched off", { "check", "-Wno-missing-header", kBroken }, 1,
            { kBroken + ":1:1: error", kBroken + ":2:1: error" } },
        // Abbreviated, and after the brain, as getopt_long takes options.
        { "warnings as errors, --wer after the brain", { "check", kWarnings, "--wer" }, 1,
            { kWarnings + ":10:1: error", kWarnings + ":6:1: note", kWarnings + ":18:1: error",
                kWarnings + ":14:1: note", kWarnings + ":23:11: error", kWarnings + ":24:10: error" } },
        { "errors", { "check", kJuniper, kBroken }, 1, { kBroken + ":1:1: error", kBroken + ":2:1: error" } },
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Result run = Start(row.args);
        EXPECT_EQ(run.status, row.status);
        // Findings belong on standard output; standard error stays empty even when the status is
        // 1.
        EXPECT_EQ(run.err, "");
        std::istringstream lines(run.out);
        std::vector<std::string> starts;
        // Every line has to have the diagnostic form, so a summary or an excerpt of the brain
        // among them would fail here. An empty output gives no starts, as the clean row expects.
        for (std::string line; std::getline(lines, line);) {
            std::string start = DiagnosticStart(line);
            EXPECT_FALSE(start.empty()) << "not FILE:LINE:COLUMN: SEVERITY: TEXT: " << line;
            starts.push_back(start);
        }
        EXPECT_EQ(starts, row.starts) << run.out;
    }
}

TEST_F(VurlBrain, CheckAsJsonAndSarifSaysWhatTheTextSays)
{
    // The text form's diagnostics, to compare the machine-readable ones with.
    Result text = Start({ "check", "--no-caret", kWarnings });
    std::vector<std::string> lines;
    std::istringstream in(text.out);
    for (std::string line; std::getline(in, line);)
        if (line.find(": note: ") == std::string::npos)
            lines.push_back(line);

    Result json = Start({ "check", "--format=json", kWarnings });
    EXPECT_EQ(json.status, 0);
    const nlohmann::json diagnostics = nlohmann::json::parse(json.out);
    ASSERT_TRUE(diagnostics.is_array());
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(diagnostics.size(), lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const nlohmann::json& d = diagnostics[k];
        SCOPED_TRACE(lines[k]);
        // The text line is rebuilt from the JSON fields. The message field lacks the kind, which
        // the text form appends in brackets, as in " [-Wshadowed]".
        EXPECT_EQ(lines[k],
            d["file"].get<std::string>() + ":" + std::to_string(d["line"].get<int>()) + ":"
                + std::to_string(d["column"].get<int>()) + ": " + d["severity"].get<std::string>() + ": "
                + d["message"].get<std::string>() + " [-W" + d["name"].get<std::string>() + "]");
        // The end column lies beyond the start, so each range covers at least one column.
        EXPECT_GT(d["endColumn"].get<int>(), d["column"].get<int>());
    }

    // SARIF 2.1.0's required shape: a version, runs with their tool's driver, results that
    // name a rule the driver lists, a level, a message and a physical location.
    Result sarif = Start({ "check", "--format=sarif", kWarnings, kBroken });
    // The errors of kBroken set the status, although kWarnings alone gives 0. Choosing another
    // format does not change how the command exits.
    EXPECT_EQ(sarif.status, 1);
    const nlohmann::json log = nlohmann::json::parse(sarif.out);
    EXPECT_EQ(log["version"], "2.1.0");
    ASSERT_EQ(log["runs"].size(), 1u);
    const nlohmann::json& run = log["runs"][0];
    EXPECT_EQ(run["tool"]["driver"]["name"], "vurl-brain");
    std::vector<std::string> rules;
    for (const nlohmann::json& rule : run["tool"]["driver"]["rules"])
        rules.push_back(rule["id"]);
    // The two extra results are the errors of kBroken, at 1:1 and 2:1. Notes do not count as
    // results of their own here either.
    ASSERT_EQ(run["results"].size(), lines.size() + 2);
    for (const nlohmann::json& result : run["results"]) {
        EXPECT_NE(std::find(rules.begin(), rules.end(), result["ruleId"].get<std::string>()), rules.end());
        const std::string level = result["level"];
        EXPECT_TRUE(level == "error" || level == "warning" || level == "note") << level;
        EXPECT_FALSE(result["message"]["text"].get<std::string>().empty());
        const nlohmann::json& where = result["locations"][0]["physicalLocation"];
        EXPECT_TRUE(
            where["artifactLocation"]["uri"] == kWarnings || where["artifactLocation"]["uri"] == kBroken);
        EXPECT_GE(where["region"]["startLine"].get<int>(), 1);
        EXPECT_GE(where["region"]["startColumn"].get<int>(), 1);
    }
}

TEST_F(VurlBrain, WhyNamesThePhaseTheBlockAndItsCandidates)
{
    Result run = Start({ "why", kJuniper, "HELLO", "I like roses", "What is this?" });
    EXPECT_EQ(run.status, 0);
    // The whole output is compared, so candidates must come in the order of the brain file, each
    // with the line of its own response. Adding or removing a line near the top of juniper.brn
    // shifts these numbers.
    EXPECT_EQ(run.out,
        "> HELLO\n"
        "  statement, phase exact: block "
            + kJuniper
            + ":9 (s>> \"hello\")\n"
              "  candidate "
            + kJuniper
            + ":10: Hello there! Mind the seedlings.\n"
              "  candidate "
            + kJuniper
            + ":11: Oh, hello. I was just watering the ferns.\n"
              "  candidate "
            + kJuniper
            + ":12: Hi! Come in, the kettle is on.\n"
              "> I like roses\n"
              "  statement, phase partial: block "
            + kJuniper
            + ":67 (p>> \"i like\")\n"
              // Each candidate as the person sees it: "@@3" rebuilt, with the blank it starts with.
              "  candidate "
            + kJuniper
            + ":68:  So you like roses and so do the bees.\n"
              "  candidate "
            + kJuniper
            + ":69:  Then we should plant some roses together.\n"
              "> What is this?\n"
              "  question, phase else: block "
            + kJuniper
            + ":96 (e?>)\n"
              "  candidate "
            + kJuniper
            + ":97: I would have to ask the bees about that.\n"
              "  candidate "
            + kJuniper
            + ":98: Good question. I know plants better than that.\n"
              "  candidate "
            + kJuniper + ":99: Hmm, I do not know. Ask me about gardening?\n");

    // A brain without a block for unmatched questions has no candidates to list. The output then
    // quotes what the interpreter reports for such a line.
    Result none = Start({ "why", kBroken, "anyone?" });
    EXPECT_EQ(none.out,
        "> anyone?\n"
        "  question, phase none: no block answers; the interpreter reports \"Else marker not found: e?>\"\n");
}

TEST_F(VurlBrain, WhyReadsLinesFromStandardInputAsTheLineModeDoes)
{
    Result fromArgs = Start({ "why", kJuniper, "hello", "", "bye" });
    // The input splits into "hello", "" and "bye": the carriage return is dropped, the blank line
    // counts as a line of its own, and the last one needs no newline. The first run passes the
    // same three as arguments.
    Result fromInput = Start({ "why", kJuniper }, "hello\r\n\nbye");
    EXPECT_EQ(fromInput.status, 0);
    EXPECT_EQ(fromInput.out, fromArgs.out);
}

TEST_F(VurlBrain, WhyVerboseListsTheStimuliTriedFirst)
{
    // The line itself begins with "--", so without a separator it is read as an option and the run
    // ends as a usage error.
    Result run = Start({ "why", "--verbose", kSource + "/brains/pebble.brn", "-- I roll" });
    EXPECT_EQ(run.status, 2) << "an operand that looks like an option needs --";
    run = Start({ "why", "--verbose", kSource + "/brains/pebble.brn", "--", "-- I roll" });
    const std::string pebble = kSource + "/brains/pebble.brn";
    EXPECT_EQ(run.out,
        "> -- I roll\n"
        "  tried "
            + pebble
            + ":6 (s>> \"hello\"): no match\n"
              "  statement, phase partial: block "
            + pebble
            + ":14 (p>> \"roll\")\n"
              "  candidate "
            + pebble + ":15: I would rather stay put.\n");
}

TEST_F(VurlBrain, TestReportsEachFailureAtItsExpectationAndASummary)
{
    const std::string brain = Write("greet.brn",
        "n>> Greet\nv>> 5\n"
        "s>> hi\nr>> Hello.\nr>> Hey.\n<<<\n"
        "p>> name is\nr>> Nice to meet you @@4\n<<<\n"
        "s>> bye\nr>> <q> Bye.\n<<<\n"
        "s>> run\nr>> <sys> touch "
            + dir
            + "/ran\n<<<\n"
              "s>> info\nr>> <b> A box.\n<<<\n"
              "s>> maybe\nr>> Stay.\nr>> <q> Go.\n<<<\n"
              "e>>\nr>> Hm.\n<<<\n");
    // The notes that name the block a line reached.
    auto block = [&](int line, const std::string& head) {
        return brain + ":" + std::to_string(line) + ":1: note: the line is answered by this block (" + head
            + ")\n";
    };
    // all adds --all. Without it a line passes when its listed answers are among the possible
    // draws; with it every possible draw has to be listed as well. The texts name the transcript
    // "t" because that is the name each run is given.
    struct Row {
        const char* name;
        std::string transcript;
        bool all;
        int status;
        std::string out;
    };
    // A failed answer is reported at its "<" line, an effect that did not happen at its "!" line,
    // and a line without expectations at its ">" line. Each malformed line counts as one failure
    // while the rest is still checked, which gives 1 passed and 3 failed. All lines after a
    // farewell count as one failure together.
    const Row rows[] = {
        { "one of the draws listed", "> hi\n< Hey.\n", false, 0, "1 passed, 0 failed\n" },
        { "every draw listed", "# greeting\n\n> hi\n< Hello.\n< Hey.\n", true, 0, "1 passed, 0 failed\n" },
        { "a draw not listed with --all", "> hi\n< Hey.\n", true, 1,
            "t:1:1: error: expected \"Hey.\" got \"Hello.\" (a draw the transcript does not list)\n" + brain
                + ":4:1: note: the draw of this response\n0 passed, 1 failed\n" },
        { "wrong answer, at its < line", "> hi\n< Howdy.\n", false, 1,
            "t:2:1: error: expected \"Howdy.\" got \"Hello.\" or \"Hey.\"\nt:1:1: note: for the line \"hi\"\n"
                + block(3, "s>> \"hi\"") + "0 passed, 1 failed\n" },
        { "rebuilt answer starts with a blank", "> my name is Ada\n<  Nice to meet you Ada\n", true, 0,
            "1 passed, 0 failed\n" },
        { "effects in any order",
            "> run\n! sys touch " + dir + "/ran\n> info\n! box A box.\n> bye\n! quit\n< Bye.\n", true, 0,
            "3 passed, 0 failed\n" },
        { "an effect that was not expected, at the answer's line", "> bye\n< Bye.\n", false, 1,
            "t:2:1: error: expected \"Bye.\" got \"Bye.\" + ! quit\nt:1:1: note: for the line \"bye\"\n"
                + block(10, "s>> \"bye\"") + "0 passed, 1 failed\n" },
        { "an expected effect that did not happen, at its ! line", "> hi\n< Hey.\n! quit\n", false, 1,
            "t:3:1: error: expected \"Hey.\" + ! quit got \"Hello.\" or \"Hey.\"\nt:1:1: note: for the line "
            "\"hi\"\n"
                + block(3, "s>> \"hi\"") + "0 passed, 1 failed\n" },
        { "no < line: at the > line", "> hi\n", false, 1,
            "t:1:1: error: expected \"\" got \"Hello.\" or \"Hey.\"\n" + block(3, "s>> \"hi\"")
                + "0 passed, 1 failed\n" },
        { "the empty line and the empty answer", ">\n< Hm.\n> info\n<\n! box A box.\n", false, 0,
            "2 passed, 0 failed\n" },
        { "CRLF transcript", "> hi\r\n< Hey.\r\n", false, 0, "1 passed, 0 failed\n" },
        { "malformed lines", "hi\n> hi\n<Hey.\n< Hey.\n! maybe\n", false, 1,
            "t:1:1: error: not a transcript line: it must start with \"> \", \"< \", \"! \" or \"#\"\n"
            "t:3:1: error: not a transcript line: it must start with \"> \", \"< \", \"! \" or \"#\"\n"
            "t:5:1: error: unknown \"!\" line: expected \"! quit\", \"! box TEXT\", \"! sys TEXT\" or \"! "
            "report TEXT\"\n"
            "1 passed, 3 failed\n" },
        // Effects paired with their answer: a "!" line between two "<" lines belongs to the one above.
        { "paired effects, every draw", "> maybe\n< Go.\n! quit\n< Stay.\n", true, 0,
            "1 passed, 0 failed\n" },
        { "paired effects: the line after one that may quit is reached",
            "> maybe\n< Go.\n! quit\n< Stay.\n> hi\n< Hey.\n", false, 0, "2 passed, 0 failed\n" },
        { "unpaired: the effect is every answer's", "> maybe\n< Stay.\n< Go.\n! quit\n", true, 1,
            "t:1:1: error: expected \"Stay.\" + ! quit or \"Go.\" + ! quit got \"Stay.\" (a draw the "
            "transcript "
            "does not list)\n"
                + brain + ":20:1: note: the draw of this response\n0 passed, 1 failed\n" },
        { "paired effect that belongs to the other answer", "> maybe\n< Stay.\n! quit\n< Go.\n", false, 1,
            "t:3:1: error: expected \"Stay.\" + ! quit or \"Go.\" got \"Stay.\" or \"Go.\" + ! quit\n"
            "t:1:1: note: for the line \"maybe\"\n"
                + block(19, "s>> \"maybe\"") + "0 passed, 1 failed\n" },
        { "lines after a farewell are never reached", "> bye\n< Bye.\n! quit\n> hi\n< Hey.\n> hi\n< Hey.\n",
            false, 1,
            "t:4:1: error: this line and the 1 after it are never reached: the conversation has ended\n"
            "t:1:1: note: every answer listed for this line ends it (\"! quit\")\n1 passed, 1 failed\n" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The same file is rewritten for each row, so the runs share a brain and a name but no
        // transcript text.
        std::string transcript = Write("t", row.transcript);
        std::vector<std::string> args = { "test" };
        if (row.all)
            args.push_back("--all");
        args.push_back(brain);
        args.push_back("t");
        // Relative names are printed as given.
        std::string here = CurrentFolder();
        // The child inherits the working folder and so finds "t" by its bare name. Start still
        // works because its own paths are absolute, and the path of the program has to be absolute
        // for the same reason.
        ASSERT_EQ(chdir(dir.c_str()), 0);
        Result run = Start(args);
        // The folder is restored before the expectations, so that a failing row does not leave the
        // next one starting from the wrong place.
        ASSERT_EQ(chdir(here.c_str()), 0);
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.out, row.out);
        EXPECT_EQ(run.err, "");
    }
    // The check comes after all rows, since each of them uses the same brain and any of them could
    // have created the file.
    EXPECT_NE(access((dir + "/ran").c_str(), F_OK), 0) << "a transcript ran a brain's shell command";
}

TEST_F(VurlBrain, TestCoverageNamesWhatNoLineReached)
{
    const std::string brain = Write("c.brn",
        "n>> C\nv>> 5\n"
        "s>> hi\nr>> Hello.\nr>> Hey.\n<<<\n"
        "s>> bye\nr>> <q> Bye.\n<<<\n"
        "e>>\nr>> Hm.\n<<<\n");
    const std::string transcript = Write("c.transcript", "> hi\n< Hey.\n> what\n< Hm.\n");
    Result run = Start({ "test", "--coverage", brain, transcript });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
        brain + ":4:1: note: no transcript line lists the answer of this response\n" + brain
            + ":7:1: note: no transcript line reaches this block (s>> \"bye\")\n"
              "coverage: 2 of 3 blocks (66.6%), 2 of 4 responses (50.0%)\n2 passed, 0 failed\n");

    struct Row {
        const char* minimum;
        int status;
    };
    // The minimum applies to responses too: 60 fails because 2 of 4 is 50 percent, although 66.6
    // percent of the blocks would pass it. Reaching the minimum exactly is enough, so 50 passes.
    for (const Row& row : { Row { "50", 0 }, Row { "60", 1 }, Row { "0", 0 } }) {
        SCOPED_TRACE(row.minimum);
        Result gated = Start({ "test", std::string("--min-coverage=") + row.minimum, brain, transcript });
        EXPECT_EQ(gated.status, row.status);
    }
    // A value outside 0 to 100, one that is not a number and an empty one are usage errors with
    // status 2, apart from the 1 of a minimum that was not reached.
    for (const char* wrong : { "--min-coverage=101", "--min-coverage=x", "--min-coverage=" }) {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(Start({ "test", wrong, brain, transcript }).status, 2);
    }
}

TEST_F(VurlBrain, TestAndWhyAsJson)
{
    const std::string brain = Write("j.brn",
        "n>> J\nv>> 5\ns>> bye\nr>> <q> Bye.\n<<<\np>> am\nr>> Hi @@3.\n<<<\n"
        "e>>\nr>> Hm.\n<<<\n");
    // The transcript leaves out the "! quit" that comes with "Bye.", so the single line fails on
    // purpose and the output has a diagnostic to show.
    const std::string transcript = Write("j.transcript", "> bye\n< Bye.\n");
    Result test = Start({ "test", "--format=json", "--coverage", brain, transcript });
    EXPECT_EQ(test.status, 1);
    // Comparing the raw text fixes the order of the keys and the compact form as well as the
    // values. The block for "bye" counts as reached although its line failed, but its response
    // does not, since the listed answer lacks the effect: 1 of 3 blocks, 0 of 3 responses.
    EXPECT_EQ(test.out,
        "{\"brain\":\"" + brain + "\",\"passed\":0,\"failed\":1,\"diagnostics\":[{\"file\":\"" + transcript
            + "\",\"line\":2,\"column\":1,\"message\":\"expected \\\"Bye.\\\" got \\\"Bye.\\\" + ! "
              "quit\",\"severity\":"
              "\"error\",\"related\":[{\"file\":\""
            + transcript
            + "\",\"line\":1,\"column\":1,\"message\":\"for the line "
              "\\\"bye\\\"\"},{\"file\":\""
            + brain
            + "\",\"line\":3,\"column\":1,\"message\":\"the line is answered by "
              "this block (s>> "
              "\\\"bye\\\")\"}]}],\"coverage\":{\"blocks\":3,\"blocksReached\":1,\"responses\":3,"
              "\"responsesReached\":0,\"unreached\":[{\"file\":\""
            + brain
            + "\",\"line\":4,\"column\":1,\"message\":"
              "\"no transcript line lists the answer of this "
              "response\",\"severity\":\"note\",\"related\":[]},"
              "{\"file\":\""
            + brain
            + "\",\"line\":6,\"column\":1,\"message\":\"no transcript line reaches this block "
              "(p>> \\\"am\\\")\",\"severity\":\"note\",\"related\":[]},{\"file\":\""
            + brain
            + "\",\"line\":9,\"column\":1,"
              "\"message\":\"no transcript line reaches this block "
              "(e>>)\",\"severity\":\"note\",\"related\":[]}]}}\n");

    // Each candidate with its text as written and its answer as the person sees it.
    Result why = Start({ "why", "--format=json", brain, "bye", "I am Ada" });
    EXPECT_EQ(why.status, 0);
    EXPECT_EQ(why.out,
        "{\"input\":\"bye\",\"question\":false,\"phase\":\"exact\",\"block\":{\"file\":\"" + brain
            + "\",\"line\":3,\"column\":1,\"marker\":\"s>>\",\"stimulus\":\"bye\"},\"candidates\":[{\"file\":"
              "\""
            + brain
            + "\",\"line\":4,\"column\":1,\"text\":\"<q> Bye.\",\"answer\":\"Bye.\",\"effects\":[\"quit\"]}],"
              "\"tried\":[]}\n"
              "{\"input\":\"I am Ada\",\"question\":false,\"phase\":\"partial\",\"block\":{\"file\":\""
            + brain
            + "\",\"line\":6,\"column\":1,\"marker\":\"p>>\",\"stimulus\":\"am\"},\"candidates\":[{\"file\":"
              "\""
            + brain
            + "\",\"line\":7,\"column\":1,\"text\":\"Hi @@3.\",\"answer\":\" Hi "
              "Ada\",\"effects\":[]}],\"tried\":[{"
              "\"file\":\""
            + brain + "\",\"line\":3,\"column\":1,\"marker\":\"s>>\",\"stimulus\":\"bye\"}]}\n");
}

TEST_F(VurlBrain, RecordWritesATranscriptThatTestPasses)
{
    // Every kind of answer: several draws, a rebuilt answer, a box, a command, answers that
    // differ in their effects, and a farewell that ends the recording.
    const std::string brain = Write("r.brn",
        "n>> R\nv>> 5\n"
        "s>> hi\nr>> Hello.\nr>> Hey.\n<<<\n"
        "p>> name is\nr>> Hi @@4\n<<<\n"
        "s>> info\nr>> <b> A box.\n<<<\n"
        "s>> run\nr>> <sys> true\n<<<\n"
        "s>> maybe\nr>> Stay.\nr>> <q> Go.\nr>> <b> Boxed.\n<<<\n"
        "s>> bye\nr>> <q> Bye.\n<<<\n");
    // "maybe" may quit in one of its three draws, yet the lines after it are still recorded. "bye"
    // quits in its only draw, so the recording ends there and "after" is dropped.
    Result record = Start({ "record", brain }, "hi\nmy name is Ada\ninfo\nrun\nmaybe\nwhat\n\nbye\nafter\n");
    EXPECT_EQ(record.status, 0);
    EXPECT_EQ(record.err, "");
    EXPECT_EQ(record.out.find("> after"), std::string::npos) << "a line after the farewell was recorded";
    EXPECT_NE(record.out.find("! report Else marker not found: e>>"), std::string::npos) << record.out;
    // The recording goes back in unchanged, so the two commands have to agree on every detail of
    // the transcript format.
    Write("r.transcript", record.out);
    Result test = Start({ "test", "--all", "--min-coverage=100", brain, dir + "/r.transcript" });
    EXPECT_EQ(test.status, 0) << record.out << test.out;
    // The recorded lines before the farewell, and the farewell itself, make 8 passed. The 9
    // responses are 2 for "hi", 3 for "maybe" and 1 for each of the other four blocks, so
    // recording must have listed every draw and not just one per line.
    EXPECT_EQ(test.out, "coverage: 6 of 6 blocks (100.0%), 9 of 9 responses (100.0%)\n8 passed, 0 failed\n");
}

TEST_F(VurlBrain, ProgramLimitsHoldWithTheProgramsWords)
{
    // A brain the program will not load is refused by every command.
    const std::string huge = dir + "/huge.brn";
    {
        std::ofstream file(huge);
        file << "n>> Huge\nv>> 5\ne>>\nr>> Hm.\n<<<\n";
    }
    // Lengthens the file with zero bytes to 16 * 1048576 + 1 = 16777217, one byte over the limit.
    // The text at its start is a complete brain, so the size alone is the reason for the refusal.
    ASSERT_EQ(truncate(huge.c_str(), (16 << 20) + 1), 0);
    const std::string transcript = Write("h.transcript", "> hi\n< Hm.\n");
    const std::string refused
        = "vurl-brain: " + huge + ": it is larger than 16 MiB, far more than any brain needs.\n";
    // The output has to be empty for each command: the refusal comes before any result is printed,
    // even for the ones that were given lines.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>> {
             { "check", huge }, { "why", huge, "hi" }, { "test", huge, transcript }, { "record", huge } }) {
        SCOPED_TRACE(args[0]);
        Result run = Start(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, refused);
        EXPECT_EQ(run.out, "");
    }

    // A line longer than the line mode takes is cut where it cuts it: the stimulus after the
    // cut is never seen.
    const std::string brain = Write("l.brn", "n>> L\nv>> 5\np>> zz\nr>> Whole.\n<<<\ne>>\nr>> Cut.\n<<<\n");
    // The limit of 1 MiB falls right after the last "a", so the cut removes exactly the "zz" that
    // the partial block looks for.
    const std::string longLine = std::string(1 << 20, 'a') + "zz";
    const std::string cut = "vurl-brain: a line longer than 1 MiB is cut there; the rest of it is dropped\n";
    Result piped = Start({ "why", "--format=json", brain }, longLine + "\n");
    // Reaching the else block proves that the rest was dropped; with "zz" still there the phase
    // would be partial.
    EXPECT_NE(piped.out.find("\"phase\":\"else\""), std::string::npos);
    EXPECT_EQ(piped.err, cut);
    // The same cut applies to a line read from a transcript, and "Cut." is then the right answer.
    // The notice on standard error does not turn the run into a failure.
    Result test = Start({ "test", brain, Write("l.transcript", "> " + longLine + "\n< Cut.\n") });
    EXPECT_EQ(test.status, 0) << test.out;
    EXPECT_EQ(test.err, cut);
}

TEST_F(VurlBrain, TestWithoutAReadableTranscriptRunsNothing)
{
    // The brain is readable, so the status comes from the transcript alone. Not even a summary
    // such as "0 passed, 0 failed" may appear, since that would look like a finished run.
    Result run = Start({ "test", kJuniper, dir + "/missing" });
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
}

TEST_F(VurlBrain, TestChecksLoadingReportsBeforeTheFirstLine)
{
    // The brain lacks its n>> line, which gives a report while it is being loaded, before any line
    // is asked.
    std::string brain = Write("b.brn", "v>> 5\ne>>\nr>> Hm.\n<<<\n");
    Write("unexpected", "> x\n< Hm.\n");
    // A "! report" above the first ">" line belongs to loading and not to an answer.
    Write("expected", "! report Name marker not found: n>>\n> x\n< Hm.\n");
    std::string here = CurrentFolder();
    // Both transcripts are given by bare names, so the runs take place in their folder and the
    // diagnostic starts with "unexpected" alone.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    Result unexpected = Start({ "test", brain, "unexpected" });
    Result expected = Start({ "test", brain, "expected" });
    ASSERT_EQ(chdir(here.c_str()), 0);
    EXPECT_EQ(unexpected.status, 1);
    // Loading counts as a check of its own here. The line "x" passes in both runs, so the totals
    // are 1 passed and 1 failed without the expected report, and 2 passed with it.
    EXPECT_EQ(unexpected.out,
        "unexpected:1:1: error: expected loading to give no report got ! report Name marker not found: n>>\n"
        "1 passed, 1 failed\n");
    EXPECT_EQ(expected.status, 0);
    EXPECT_EQ(expected.out, "2 passed, 0 failed\n");
}

} // namespace

TEST_F(VurlBrain, OutputThatCannotBeWrittenIsAnErrorNotASuccess)
{
    // A reader that has gone, with SIGPIPE ignored as under many supervisors: "why" reading
    // lines from its input must stop at the first failed write instead of running on.
    std::string manyLines;
    for (int k = 0; k < 20000; ++k)
        manyLines += "hello\n";
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::string input;
    };
    const Row rows[] = {
        { "check", { "check", kWarnings }, "" },
        { "why from arguments", { "why", kJuniper, "hello" }, "" },
        { "why from input", { "why", kJuniper }, manyLines },
        { "test", { "test", kJuniper, kSource + "/brains/juniper.transcript" }, "" },
        { "help", { "--help" }, "" },
    };
    // An ignored signal stays ignored in a spawned program, so a write to the broken pipe returns
    // an error that vurl-brain has to report. With the default action the child would be killed
    // and the status would be 141. The previous setting is put back after the loop.
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each write to /dev/full fails for lack of space. Opening it succeeds, so the error shows
        // up only once output is written.
        int full = open("/dev/full", O_WRONLY);
        ASSERT_GE(full, 0);
        Result onFull = Start(row.args, row.input, full);
        close(full);
        EXPECT_EQ(onFull.status, 2);
        // The message must appear exactly once, however many lines the command still had to print.
        EXPECT_EQ(onFull.err, "vurl-brain: write error: No space left on device\n");

        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        // The read end is closed before the child starts, so neither process holds one and the
        // first write to the pipe already fails.
        close(ends[0]);
        Result gone = Start(row.args, row.input, ends[1]);
        close(ends[1]);
        EXPECT_EQ(gone.status, 2);
        EXPECT_EQ(gone.err, "vurl-brain: write error: Broken pipe\n");
    }
    sigaction(SIGPIPE, &previous, nullptr);
}

TEST_F(VurlBrain, BrainTextNeverReachesATerminalAsControlBytes)
{
    // Escape sequences that would clear the screen, retitle the window and set the clipboard.
    const std::string hostile = "A\033[2J\033]0;owned\007B\033]52;c;aGk=\007C\177D";
    // The text stands in a response to "hi", in the response for unmatched lines and in a
    // stimulus, so each command below has to print it from a different place.
    const std::string brain = Write("hostile.brn",
        "n>> Hostile\nv>> 5\ns>> hi\nr>> " + hostile + "\n<<<\ne>>\nr>> " + hostile
            + "\n<<<\ne?>\nr>> b\n<<<\ns>> " + hostile + "\nr>> x\n<<<\n");
    // "plain" is not what the brain answers, so the test command fails and has to quote the answer
    // it got.
    const std::string transcript = Write("hostile.transcript", "> hi\n< plain\n");
    struct Row {
        const char* name;
        std::vector<std::string> args;
        const char* shown; // a part of the output that must be there
    };
    // "zz" matches no stimulus, so --verbose lists the one made of control bytes among those
    // tried, and the response of the else block is printed too.
    const Row rows[] = {
        { "why names the candidate", { "why", brain, "hi" }, "candidate " },
        { "why --verbose names the stimulus tried", { "why", "--verbose", brain, "zz" }, "tried " },
        { "test shows what it got", { "test", brain, transcript }, "expected \"plain\" got \"A" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string screen = StartOnTerminal(row.args);
        // The visible part is checked first: an empty screen would pass the check for control
        // bytes without showing anything.
        EXPECT_NE(screen.find(row.shown), std::string::npos) << screen;
        // Looks for ESC, BEL and DEL, the three control bytes in the text. The terminal is in raw
        // mode, so a byte found here was written by the program.
        EXPECT_EQ(screen.find_first_of("\033\007\177"), std::string::npos) << screen;
    }
    // Into a file the bytes stay as they are, for scripts.
    EXPECT_NE(Start({ "why", brain, "hi" }).out.find(hostile), std::string::npos);
}
