// vurl-brain: tools for brain authors. Parses the command line and hands over to a command.

#include "BrainTool.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kUsage = "Usage: vurl-brain check [--werror] BRAIN...\n"
                           "       vurl-brain why [--verbose] [--format=json] BRAIN [LINE...]\n"
                           "       vurl-brain test [--all] [--coverage] [--min-coverage=N] [--format=json]\n"
                           "                       BRAIN TRANSCRIPT...\n"
                           "       vurl-brain record BRAIN\n"
                           "       vurl-brain -h|--help | -V|--version\n";

const char* const kHelp = "\n"
                          "Checks, explains and tests Vurl brains (.brn) with the interpreter's own rules.\n"
                          "\n"
                          "Commands:\n"
                          "  check BRAIN...      print FILE:LINE:COLUMN: error|warning|note: TEXT for each\n"
                          "                      problem; exit 1 when there is an error\n"
                          "      --werror        count warnings as errors\n"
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
                          "  --format=json       why and test: one JSON document per line explained, or\n"
                          "                      for the whole test run\n"
                          "\n"
                          "  --                  ends the options: later arguments are brains, lines or\n"
                          "                      transcripts even when they start with \"-\"\n"
                          "\n"
                          "Exit status: 0 when all is well, 1 as the command says, 2 for a usage error, a\n"
                          "file that cannot be read or output that cannot be written. man vurl-brain\n"
                          "tells more.\n";

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "vurl-brain: %s\n%sTry 'vurl-brain --help'.\n", message.c_str(), kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return UsageError("a command is needed");
    const std::string command = args[0];
    if (command == "--help" || command == "-h") {
        std::printf("%s%s", kUsage, kHelp);
        return FinishOutput(0);
    }
    if (command == "--version" || command == "-V") {
        std::printf("vurl-brain %s\n", VURL_VERSION);
        return FinishOutput(0);
    }
    if (command != "check" && command != "why" && command != "test" && command != "record")
        return UsageError("unknown command '" + command + "'");

    // Each command's options; those with a value take it after "=" or as the next argument.
    struct Option {
        const char* command;
        const char* name;
        bool takesValue;
    };
    static const Option kOptions[] = {
        { "check", "--werror", false },
        { "why", "--verbose", false },
        { "why", "--format", true },
        { "test", "--all", false },
        { "test", "--coverage", false },
        { "test", "--min-coverage", true },
        { "test", "--format", true },
    };
    std::vector<std::pair<std::string, std::string>> given; // option name, value
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (std::size_t k = 1; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            std::printf("%s%s", kUsage, kHelp);
            return FinishOutput(0);
        }
        const std::string name = arg.substr(0, arg.find('='));
        const Option* known = nullptr;
        for (const Option& option : kOptions) {
            if (command == option.command && name == option.name)
                known = &option;
        }
        if (!known)
            return UsageError("unknown option '" + name + "' for " + command);
        std::string value;
        if (name.size() < arg.size()) {
            if (!known->takesValue)
                return UsageError("option '" + name + "' takes no value");
            value = arg.substr(name.size() + 1);
        } else if (known->takesValue) {
            if (k + 1 >= args.size())
                return UsageError("option '" + name + "' needs a value");
            value = args[++k];
        }
        given.emplace_back(name, value);
    }
    auto has = [&](const char* name) {
        for (const auto& option : given)
            if (option.first == name)
                return true;
        return false;
    };
    auto valueOf = [&](const char* name) {
        std::string value;
        for (const auto& option : given)
            if (option.first == name)
                value = option.second; // the last one given counts
        return value;
    };
    OutputFormat format = OutputFormat::Text;
    if (has("--format")) {
        const std::string value = valueOf("--format");
        if (value == "json")
            format = OutputFormat::Json;
        else if (value != "text")
            return UsageError("--format takes text or json, not '" + value + "'");
    }

    if (command == "check") {
        if (operands.empty())
            return UsageError("check needs at least one BRAIN");
        return CheckCommand(operands, has("--werror") ? WarningsFail::Yes : WarningsFail::No);
    }
    if (command == "why") {
        if (operands.empty())
            return UsageError("why needs a BRAIN");
        std::vector<std::string> lines(operands.begin() + 1, operands.end());
        return WhyCommand(operands[0], lines, lines.empty() ? LinesFrom::Input : LinesFrom::Operands,
            has("--verbose") ? WhyDetail::StimuliTried : WhyDetail::Answer, format);
    }
    if (command == "record") {
        if (operands.size() != 1)
            return UsageError("record needs one BRAIN");
        return RecordCommand(operands[0]);
    }
    if (operands.size() < 2)
        return UsageError("test needs a BRAIN and at least one TRANSCRIPT");
    TestOptions options;
    options.listAll = has("--all");
    options.coverage = has("--coverage") || has("--min-coverage");
    options.format = format;
    if (has("--min-coverage")) {
        const std::string value = valueOf("--min-coverage");
        if (value.empty() || value.size() > 3 || value.find_first_not_of("0123456789") != std::string::npos
            || std::stoi(value) > 100)
            return UsageError("--min-coverage takes a percentage from 0 to 100, not '" + value + "'");
        options.minCoverage = std::stoi(value);
    }
    return TestCommand(operands[0], std::vector<std::string>(operands.begin() + 1, operands.end()), options);
}
