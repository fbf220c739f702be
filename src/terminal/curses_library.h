#pragma once

// ncursesw, loaded when the interactive tool takes a terminal and never by the batch commands,
// which run where it is not installed. Every curses function and variable the terminal uses is
// reached through this table; the headers still give the types and the macros (COLOR_PAIR, A_*,
// ACS_*, OK, ERR) at compile time. Include it last: curses' macros must not reach other headers.

#include <curses.h>

#include <optional>
#include <string>

struct term;  // terminfo's TERMINAL

namespace tr8::terminal {

struct CursesLibrary {
    // terminfo
    int (*setUpTerm)(const char* type, int fd, int* error);
    char* (*tiGetStr)(const char* capability);
    int (*delCurTerm)(term* terminal);
    term** curTerm;

    // screens and modes
    SCREEN* (*newTerm)(const char* type, FILE* out, FILE* in);
    SCREEN* (*setTerm)(SCREEN* screen);
    void (*delScreen)(SCREEN* screen);
    int (*endWin)();
    int (*rawMode)();
    int (*noEcho)();
    int (*noNl)();
    int (*intrFlush)(WINDOW* window, bool flush);
    int (*keyPad)(WINDOW* window, bool on);
    int (*scrollOk)(WINDOW* window, bool on);
    int (*leaveOk)(WINDOW* window, bool on);
    int (*clearOk)(WINDOW* window, bool on);
    int (*resizeTerm)(int rows, int columns);
    int (*cursSet)(int visibility);
    int (*beepOnce)();

    // colours
    bool (*hasColors)();
    int (*startColor)();
    int (*initPair)(short pair, short fg, short bg);
    int (*assumeDefaultColors)(int fg, int bg);

    // drawing on a window
    int (*setCChar)(cchar_t* wide, const wchar_t* text, attr_t attrs, short pair,
                    const void* options);
    int (*wMove)(WINDOW* window, int y, int x);
    int (*wAddWch)(WINDOW* window, const cchar_t* wide);
    int (*wAddCh)(WINDOW* window, chtype ch);
    int (*wAddStr)(WINDOW* window, const char* text);
    int (*wAttrSet)(WINDOW* window, int attrs);
    int (*wErase)(WINDOW* window);
    int (*wRefresh)(WINDOW* window);

    // variables
    WINDOW** stdScr;
    WINDOW** curScr;
    int* lines;
    int* cols;
    int* colors;
    int* colorPairs;
    chtype* acsMap;
};

// Loads the library once in a run and resolves the table; the message to show when it cannot.
std::optional<std::string> LoadCurses();

// The table, once LoadCurses has succeeded (a run-time error before).
const CursesLibrary& Curses();

}  // namespace tr8::terminal

// The line-drawing characters read the map of the library loaded.
#undef NCURSES_ACS
#define NCURSES_ACS(c) (::tr8::terminal::Curses().acsMap[static_cast<unsigned char>(c)])
