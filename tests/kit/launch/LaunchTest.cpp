// How kit::Launch refuses a display that cannot start, in the program's own words: the name,
// the option and the environment variable it is given, never the kit's.

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "kit/launch/Launch.h"

namespace {

kit::ProgramInfo Program()
{
    kit::ProgramInfo program;
    program.name = "prog";
    program.title = "Prog";
    program.displayOption = "--show";
    program.displayVariable = "PROG_TEST_DISPLAY";
    return program;
}

struct Row {
    const char* name;
    const char* option; // the display the program's command line chose, or ""
    const char* variable; // PROG_TEST_DISPLAY
    std::string said;
};

TEST(LaunchTest, ADisplayThatCannotStartIsRefusedInTheProgramsWords)
{
    const std::string terminal = "but the full-screen display cannot start: it needs standard input and "
                                 "output on a terminal that curses can drive\n";
    const Row rows[] = {
        { "an unknown display in the program's variable", "", "bogus",
            "prog: PROG_TEST_DISPLAY must be desktop, terminal or line, not \"bogus\"\n" },
        { "the terminal asked through the variable", "", "terminal",
            "prog: PROG_TEST_DISPLAY=terminal, " + terminal },
        { "the terminal asked through the option, which wins", "terminal", "bogus",
            "prog: --show=terminal, " + terminal },
    };
    // Standard input is no terminal, so the full-screen display cannot start even where the
    // test runs at one; and another program's variable is not read.
    const int input = dup(STDIN_FILENO);
    const int nothing = open("/dev/null", O_RDONLY);
    ASSERT_GE(dup2(nothing, STDIN_FILENO), 0);
    close(nothing);
    setenv("VURL_DISPLAY", "line", 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setenv("PROG_TEST_DISPLAY", row.variable, 1);
        int argc = 1;
        char name[] = "prog";
        char* argv[] = { name, nullptr };
        testing::internal::CaptureStderr();
        const kit::Launch launch(argc, argv, Program(), {}, row.option);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), row.said);
        EXPECT_FALSE(launch.Ready());
        EXPECT_EQ(launch.ExitStatus(), 2);
    }
    unsetenv("PROG_TEST_DISPLAY");
    unsetenv("VURL_DISPLAY");
    dup2(input, STDIN_FILENO);
    close(input);
}

} // namespace
