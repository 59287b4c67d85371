// vurl-brain: tools for brain authors. Parses the command line and hands over to a command.

#include "BrainTool.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kUsage = "Usage: vurl-brain check [--werror] BRAIN...\n"
                           "       vurl-brain why [--verbose] BRAIN [LINE...]\n"
                           "       vurl-brain test [--all] BRAIN TRANSCRIPT...\n"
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
    if (command != "check" && command != "why" && command != "test")
        return UsageError("unknown command '" + command + "'");

    const char* const option = command == "check" ? "--werror" : command == "why" ? "--verbose" : "--all";
    bool flag = false;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (std::size_t k = 1; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == option) {
            flag = true;
        } else if (arg == "--help" || arg == "-h") {
            std::printf("%s%s", kUsage, kHelp);
            return FinishOutput(0);
        } else {
            return UsageError("unknown option '" + arg + "' for " + command);
        }
    }

    if (command == "check") {
        if (operands.empty())
            return UsageError("check needs at least one BRAIN");
        return CheckCommand(operands, flag);
    }
    if (command == "why") {
        if (operands.empty())
            return UsageError("why needs a BRAIN");
        std::vector<std::string> lines(operands.begin() + 1, operands.end());
        return WhyCommand(operands[0], lines, lines.empty(), flag);
    }
    if (operands.size() < 2)
        return UsageError("test needs a BRAIN and at least one TRANSCRIPT");
    return TestCommand(operands[0], std::vector<std::string>(operands.begin() + 1, operands.end()), flag);
}
