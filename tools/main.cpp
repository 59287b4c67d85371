// vurl-brain: tools for brain authors. Parses the command line and hands over to a command.

#include "analysis/BrainAnalysis.h"
#include "tools/BrainTool.h"

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <getopt.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Printed by PrintHelp directly before kHelp. A usage error shows a pointer to --help instead of
// this text.
const char* const kUsage
    = "Usage: vurl-brain check [--werror] [-Wno-NAME] [-Werror=NAME] [--caret|--no-caret]\n"
      "                        [--format=json|sarif] BRAIN...\n"
      "       vurl-brain why [--verbose] [--format=json] BRAIN [LINE...]\n"
      "       vurl-brain test [--all] [--coverage] [--min-coverage=N] [--format=json]\n"
      "                       BRAIN TRANSCRIPT...\n"
      "       vurl-brain record BRAIN\n"
      "       vurl-brain lsp\n"
      "       vurl-brain -h|--help | -V|--version\n";

// Opens with a newline to leave a blank line after kUsage. The options named here are separate
// from the tables in main, so a new option has to be added in both places.
const char* const kHelp
    = "\n"
      "Checks, explains and tests Vurl brains (.brn) with the interpreter's own rules.\n"
      "\n"
      "Commands:\n"
      "  check BRAIN...      print FILE:LINE:COLUMN: error|warning|note: TEXT for each\n"
      "                      problem; exit 1 when there is an error\n"
      "      --werror        count warnings as errors (also -Werror)\n"
      "      -Wno-NAME       leave out the warnings and notes of kind NAME, shown after\n"
      "                      each as [-WNAME]; -WNAME shows them again\n"
      "      -Werror=NAME    count the warnings of kind NAME as errors\n"
      "      --caret         show the source line and a caret under each (the default\n"
      "                      on a terminal); --no-caret leaves them out\n"
      "      --format=json|sarif  one JSON array of diagnostics, or a SARIF 2.1.0 log\n"
      "  why BRAIN [LINE...] for each line (from the arguments, or one per line from\n"
      "                      standard input), the phase and the block that answer it and\n"
      "                      the block's candidate responses\n"
      "      --verbose       also every stimulus tried before the answering one\n"
      "  test BRAIN TRANSCRIPT...\n"
      "                      run each transcript through the interpreter (\"<sys>\" is\n"
      "                      recorded, never run); exit 1 when a line fails\n"
      "      --all           also fail a line whose block has a response the transcript\n"
      "                      does not list\n"
      "      --coverage      then list the blocks and responses no line reached\n"
      "      --min-coverage=N  also exit 1 when under N% of the blocks or responses\n"
      "                      were reached\n"
      "  record BRAIN        read lines from standard input and write the transcript\n"
      "                      of their answers, every draw listed, for test --all\n"
      "  lsp                 serve the Language Server Protocol on standard input and\n"
      "                      output, for editors: check's diagnostics as you type\n"
      "  --format=json       why and test: one JSON document per line explained, or\n"
      "                      for the whole test run\n"
      "\n"
      "  --                  ends the options: later arguments are brains, lines or\n"
      "                      transcripts even when they start with \"-\"\n"
      "\n"
      "Exit status: 0 when all is well, 1 as the command says, 2 for a usage error, a\n"
      "file that cannot be read or output that cannot be written. man vurl-brain\n"
      "tells more.\n";

// Returns the exit status so that main can report and leave in one return statement.
int UsageError(const std::string& message)
{
    std::fprintf(stderr, "vurl-brain: %s\nTry 'vurl-brain --help' for more information.\n", message.c_str());
    return 2;
}

// Uses printf because PrintLine replaces line breaks and would run this text together.
// FinishOutput then flushes it and turns a failed write into status 2.
int PrintHelp()
{
    std::printf("%s%s", kUsage, kHelp);
    return FinishOutput(0);
}

int PrintVersion()
{
    std::printf("vurl-brain %s\n"
                "Copyright (C) 2026 the Vurl developers\n"
                "License MIT (Expat): <https://opensource.org/license/mit>\n"
                "This is free software: you are free to change and redistribute it.\n"
                "There is NO WARRANTY, to the extent permitted by law.\n",
        VURL_VERSION);
    return FinishOutput(0);
}

// What getopt_long stopped at: with ':' leading its option string, it answers ':' for an
// option whose value is missing and '?' for any other fault.
enum class OptionFault { ValueMissing, Other };

OptionFault FaultOf(int code)
{
    return code == ':' ? OptionFault::ValueMissing : OptionFault::Other;
}

// What was wrong with the option getopt_long stopped at, `argument`, for `command` (empty
// before the command).
std::string Complaint(
    const std::string& argument, int shortOption, OptionFault fault, const std::string& command)
{
    const std::string forCommand = command.empty() ? "" : " for " + command;
    // rfind with position 0 tests the prefix alone, without searching the rest of the argument.
    if (argument.rfind("--", 0) == 0) {
        // Cuts a value off the name: "--bogus=3" is reported as '--bogus'. Without "=", find gives
        // npos and substr keeps the whole argument.
        const std::string name = argument.substr(0, argument.find('='));
        if (fault == OptionFault::ValueMissing)
            return "option '" + name + "' requires an argument";
        // getopt_long sets optopt to the code of a known long option that was given an unwanted
        // value, and to 0 for an unknown one. So "--werror=1" is told it takes no value, while
        // "--bogus=1" is unknown.
        if (argument.find('=') != std::string::npos && shortOption != 0)
            return "option '" + name + "' takes no value";
        return "unknown option '" + name + "'" + forCommand;
    }
    // The letter comes from optopt, as several short options may share one argument. None of the
    // short options takes a value, so a missing value cannot end up here.
    return "unknown option '-" + std::string(1, char(shortOption)) + "'" + forCommand;
}

// The two options with a short form use their letter, so -h and --help arrive as the same code.
// The long-only ones start at 256, above any character, and so cannot collide with a letter or
// with getopt_long's '?' and ':'. None may be 0, which Complaint reads as an unknown option.
enum OptionCode {
    kHelpOption = 'h',
    kVersionOption = 'V',
    kWerror = 256,
    kVerbose,
    kFormat,
    kAll,
    kCoverage,
    kMinCoverage,
    kCaret,
    kNoCaret,
};

} // namespace

// Scans the arguments twice: first the options before the command, then the command's own from a
// copy with the -W switches taken out. Both scans go through getopt's globals optind, optopt and
// optarg, so the second must reset optind, and each optarg has to be saved before the next call.
int main(int argc, char** argv)
{
    // As vurl reads its own: getopt_long, so long options may be abbreviated (--verb) and a
    // value may follow "=" or come as the next argument. The options before the command are
    // the program's; the command's may stand anywhere after it, until "--".
    static const option kProgramOptions[] = {
        { "help", no_argument, nullptr, kHelpOption },
        { "version", no_argument, nullptr, kVersionOption },
        { nullptr, 0, nullptr, 0 },
    };
    opterr = 0; // our own one-line complaints
    optind = 1;
    int code;
    // The "+" stops the scan at the first argument that is no option. Otherwise "why --verbose"
    // would have its option looked up in the program's table and refused. Each option found here
    // ends the program, so the body runs at most once.
    while ((code = getopt_long(argc, argv, "+:hV", kProgramOptions, nullptr)) != -1) {
        if (code == kHelpOption)
            return PrintHelp();
        if (code == kVersionOption)
            return PrintVersion();
        return UsageError(Complaint(argv[optind - 1], optopt, FaultOf(code), ""));
    }
    // optind now stands at the command, or at argc when there is none.
    if (optind >= argc)
        return UsageError("a command is needed");
    const std::string command = argv[optind];
    // Leaves before the option tables are built; the commands that go on from here all share
    // --help.
    if (command == "lsp") {
        if (optind + 1 < argc
            && std::strcmp(argv[optind + 1], "--stdio") != 0) // the flag editors' clients pass
            return UsageError("lsp takes no arguments but --stdio");
        return LanguageServerCommand();
    }
    // From here on the command is one of these four, which lets the end of main take whatever is
    // left to be test.
    if (command != "check" && command != "why" && command != "test" && command != "record")
        return UsageError("unknown command '" + command + "'");

    // Each command gets a table of its own options, so "why --all" is refused as unknown for why,
    // and abbreviations are resolved among that command's names alone.
    std::vector<option> commandOptions = { { "help", no_argument, nullptr, kHelpOption } };
    if (command == "check") {
        commandOptions.push_back({ "werror", no_argument, nullptr, kWerror });
        commandOptions.push_back({ "caret", no_argument, nullptr, kCaret });
        commandOptions.push_back({ "no-caret", no_argument, nullptr, kNoCaret });
    }
    if (command == "why")
        commandOptions.push_back({ "verbose", no_argument, nullptr, kVerbose });
    if (command == "test") {
        commandOptions.push_back({ "all", no_argument, nullptr, kAll });
        commandOptions.push_back({ "coverage", no_argument, nullptr, kCoverage });
        commandOptions.push_back({ "min-coverage", required_argument, nullptr, kMinCoverage });
    }
    if (command != "record")
        commandOptions.push_back({ "format", required_argument, nullptr, kFormat });
    // getopt_long finds the end of the table by this zero entry, so it must stay last.
    commandOptions.push_back({ nullptr, 0, nullptr, 0 });

    // GCC's switches for check's kinds of diagnostic, taken out before getopt_long sees them
    // (up to "--", after which every argument is a brain).
    CheckOptions check;
    std::vector<char*> rest;
    // Starts at the command itself, which becomes rest[0]: getopt_long skips the first element as
    // the program's name.
    for (int k = optind; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == "--") {
            // The "--" is copied along with what follows, so that getopt_long stops there too.
            rest.insert(rest.end(), argv + k, argv + argc);
            break;
        }
        constexpr std::string_view kWarningSwitch = "-W";
        // A bare "-W", or a -W switch for another command, stays in the list, and getopt_long then
        // reports it as unknown.
        if (command != "check" || !StartsWith(arg, kWarningSwitch) || arg.size() == kWarningSwitch.size()) {
            rest.push_back(argv[k]);
            continue;
        }
        std::string kind = arg.substr(kWarningSwitch.size());
        std::set<std::string>* into = nullptr;
        // Must come before the name lookup, which would otherwise take "error" for a kind.
        if (kind == "error") {
            check.warningsFail = WarningsFail::Yes;
            continue;
        }
        constexpr std::string_view kDisable = "no-";
        constexpr std::string_view kFail = "error=";
        // "-Wno-NAME" is cut to NAME and goes to disabled, "-Werror=NAME" to failing; for plain
        // "-WNAME" into stays null.
        if (StartsWith(kind, kDisable)) {
            kind = kind.substr(kDisable.size());
            into = &check.disabled;
        } else if (StartsWith(kind, kFail)) {
            kind = kind.substr(kFail.size());
            into = &check.failing;
        }
        // Looked up after the prefix is gone, so a mistyped name is a usage error in all three
        // forms.
        const std::vector<std::string_view>& names = BrainAnalysis::Names();
        if (std::find(names.begin(), names.end(), kind) == names.end())
            return UsageError("unknown warning '" + kind + "' in '" + arg + "' (man vurl-brain lists them)");
        // Switches apply from left to right, so of "-Wno-NAME" and "-WNAME" the later one counts.
        // The erase leaves failing alone: an earlier "-Werror=NAME" still holds.
        if (into)
            into->insert(kind);
        else
            check.disabled.erase(kind); // -WNAME turns a kind back on
    }
    // The command's arguments as a command line of their own; getopt_long reorders them.
    rest.push_back(nullptr);
    // Leaves out the closing null, as argc does for argv.
    const int restCount = int(rest.size()) - 1;
    std::vector<std::pair<int, std::string>> given; // option code, value
    optind = 0; // a fresh scan, which may reorder, as the first one could not ("+")
    // Without "+", GNU getopt_long moves operands behind the options, so "why BRAIN --verbose" and
    // "why --verbose BRAIN" mean the same.
    while ((code = getopt_long(restCount, rest.data(), ":h", commandOptions.data(), nullptr)) != -1) {
        if (code == kHelpOption)
            return PrintHelp();
        if (code == '?' || code == ':')
            return UsageError(Complaint(rest[optind - 1], optopt, FaultOf(code), command));
        // optarg is null for an option without a value, and a std::string must not be built from
        // null.
        given.emplace_back(code, optarg ? optarg : "");
    }
    // After the scan the operands stand together from optind on. For "check --werror a.brn"
    // restCount is 3 and optind 2, which leaves one operand. The range must end before the null
    // pointer, which cannot become a string.
    const std::vector<std::string> operands(rest.begin() + optind, rest.begin() + restCount);

    auto has = [&](int wanted) {
        for (const auto& option : given)
            if (option.first == wanted)
                return true;
        return false;
    };
    // Gives "" both for an option that is absent and for one with an empty value, so callers ask
    // has first.
    auto valueOf = [&](int wanted) {
        std::string value;
        for (const auto& option : given)
            if (option.first == wanted)
                value = option.second; // the last one given counts
        return value;
    };
    OutputFormat format = OutputFormat::Text;
    // "text" passes through and keeps the default. "sarif" for a command other than check falls to
    // the last test and is refused, as is the empty value of "--format=".
    if (has(kFormat)) {
        const std::string value = valueOf(kFormat);
        if (value == "json")
            format = OutputFormat::Json;
        else if (value == "sarif" && command == "check")
            format = OutputFormat::Sarif;
        else if (value != "text")
            return UsageError(std::string("--format takes text")
                + (command == "check" ? ", json or sarif" : " or json") + ", not '" + value + "'");
    }

    if (command == "check") {
        if (operands.empty())
            return UsageError("check needs at least one BRAIN");
        // Same effect as -Werror, which the loop over the switches has already handled.
        if (has(kWerror))
            check.warningsFail = WarningsFail::Yes;
        // Goes through the options in the order given, so the last of --caret and --no-caret
        // counts; with neither, the default of CheckOptions stays.
        for (const auto& option : given) {
            if (option.first == kCaret)
                check.caret = CheckOptions::Caret::Yes;
            else if (option.first == kNoCaret)
                check.caret = CheckOptions::Caret::No;
        }
        check.format = format;
        return CheckCommand(operands, check);
    }
    if (command == "why") {
        if (operands.empty())
            return UsageError("why needs a BRAIN");
        // The check above guarantees a first operand, so begin() + 1 is valid. With no further
        // operands the lines come from standard input; an empty argument "" still counts as one
        // line to explain.
        std::vector<std::string> lines(operands.begin() + 1, operands.end());
        return WhyCommand(operands[0], lines, lines.empty() ? LinesFrom::Input : LinesFrom::Operands,
            has(kVerbose) ? WhyDetail::StimuliTried : WhyDetail::Answer, format);
    }
    if (command == "record") {
        if (operands.size() != 1)
            return UsageError("record needs one BRAIN");
        return RecordCommand(operands[0]);
    }
    // Test is the one command left. The check also covers operands[0] and begin() + 1 below.
    if (operands.size() < 2)
        return UsageError("test needs a BRAIN and at least one TRANSCRIPT");
    TestOptions options;
    options.listAll = has(kAll);
    // A minimum implies the coverage report, even without --coverage.
    options.coverage = has(kCoverage) || has(kMinCoverage);
    options.format = format;
    if (has(kMinCoverage)) {
        const std::string value = valueOf(kMinCoverage);
        // The order matters: stoi runs last, on one to three digits, so it can neither throw nor
        // overflow. "100" and "007" pass, "101" fails the range, and "-5" fails on its sign.
        if (value.empty() || value.size() > 3 || value.find_first_not_of("0123456789") != std::string::npos
            || std::stoi(value) > 100)
            return UsageError("--min-coverage takes a percentage from 0 to 100, not '" + value + "'");
        options.minCoverage = std::stoi(value);
    }
    return TestCommand(operands[0], std::vector<std::string>(operands.begin() + 1, operands.end()), options);
}
