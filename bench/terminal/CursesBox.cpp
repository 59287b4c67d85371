// The least a curses program does to show a screen: a box round the terminal, then it waits for
// a key. The terminal display's first frame is measured beside it.

#include <curses.h>

int main()
{
    initscr();
    cbreak();
    noecho();
    box(stdscr, 0, 0);
    refresh();
    getch();
    endwin();
    return 0;
}
