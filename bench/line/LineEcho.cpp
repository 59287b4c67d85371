// The least a line mode can do: each line read is written back after "Computer: " and
// flushed before the next is read. The line mode's benchmark runs it beside vurl.

#include <cstdio>

int main()
{
    char line[4096];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        std::fputs("Computer: ", stdout);
        std::fputs(line, stdout);
        std::fflush(stdout);
    }
    return 0;
}
