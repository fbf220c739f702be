/*
 * Opens ncursesw at run time and fills a table with the addresses of its functions and variables.
 * Load does the work once, on the first call of either public function, and its outcome, good or
 * bad, is kept for the rest of the run. LoadCurses reports the failure text; Curses gives out the
 * table and throws if loading failed, so callers check LoadCurses first.
 */
#include "terminal/curses_library.h"

#include <dlfcn.h>

#include <stdexcept>
#include <type_traits>

namespace tr8::terminal {

namespace {

// By soname first, the library the program was built against; the bare names where a system
// has only those. terminfo is a library of its own on most systems, inside ncursesw on others.
constexpr const char* kCursesNames[] = {"libncursesw.so.6", "libncursesw.so"};
constexpr const char* kTerminfoNames[] = {"libtinfo.so.6", "libtinfo.so"};

void* OpenFirst(const auto& names) {
    for (const char* name : names) {
        // RTLD_NOW makes a library with unresolved functions fail here instead of at a later call.
        // RTLD_LOCAL keeps its symbols out of the global scope, so they are reached through the
        // table. The handle is never closed, because the table's addresses must stay valid.
        if (void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL)) return handle;
    }
    return nullptr;
}

// The table may be used only while failure is empty; after a failed load some or all of its slots
// are null.
struct Loaded {
    CursesLibrary table{};
    std::optional<std::string> failure;
};

Loaded Load() {
    Loaded loaded;
    void* curses = OpenFirst(kCursesNames);
    if (curses == nullptr) {
        loaded.failure = std::string("bibliothèque ncursesw introuvable : ") + kCursesNames[0];
        return loaded;
    }
    // A null handle is no failure by itself, since ncursesw may contain the terminfo functions; if
    // not, resolve records the first one as missing.
    void* terminfo = OpenFirst(kTerminfoNames);
    std::string missing;
    const auto resolve = [&](auto& slot, const char* name) {
        void* address = ::dlsym(curses, name);
        if (address == nullptr && terminfo != nullptr) address = ::dlsym(terminfo, name);
        // Keeps the first missing name only, which is the one the message shows.
        if (address == nullptr && missing.empty()) missing = name;
        // The cast takes the slot's declared type on trust, so a signature in CursesLibrary that
        // differs from the library's goes unnoticed here.
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(address);
    };
    CursesLibrary& t = loaded.table;
    resolve(t.setUpTerm, "setupterm");
    resolve(t.tiGetStr, "tigetstr");
    resolve(t.delCurTerm, "del_curterm");
    resolve(t.curTerm, "cur_term");
    resolve(t.newTerm, "newterm");
    resolve(t.setTerm, "set_term");
    resolve(t.delScreen, "delscreen");
    resolve(t.endWin, "endwin");
    resolve(t.rawMode, "raw");
    resolve(t.noEcho, "noecho");
    resolve(t.noNl, "nonl");
    resolve(t.intrFlush, "intrflush");
    resolve(t.keyPad, "keypad");
    resolve(t.scrollOk, "scrollok");
    resolve(t.leaveOk, "leaveok");
    resolve(t.clearOk, "clearok");
    resolve(t.resizeTerm, "resize_term");
    resolve(t.cursSet, "curs_set");
    resolve(t.beepOnce, "beep");
    resolve(t.hasColors, "has_colors");
    resolve(t.startColor, "start_color");
    resolve(t.initPair, "init_pair");
    resolve(t.assumeDefaultColors, "assume_default_colors");
    resolve(t.setCChar, "setcchar");
    resolve(t.wMove, "wmove");
    resolve(t.wAddWch, "wadd_wch");
    resolve(t.wAddCh, "waddch");
    resolve(t.wAddStr, "waddstr");
    resolve(t.wAttrSet, "wattrset");
    resolve(t.wErase, "werase");
    resolve(t.wRefresh, "wrefresh");
    // For variables dlsym gives the address of the variable, not its value, so readers go through
    // the pointer and see the current content, even when curses sets it after loading.
    resolve(t.stdScr, "stdscr");
    resolve(t.curScr, "curscr");
    resolve(t.lines, "LINES");
    resolve(t.cols, "COLS");
    resolve(t.colors, "COLORS");
    resolve(t.colorPairs, "COLOR_PAIRS");
    resolve(t.acsMap, "acs_map");
    if (!missing.empty()) {
        loaded.failure = std::string("bibliothèque ncursesw incomplète : ") + missing;
    }
    return loaded;
}

const Loaded& Library() {
    static const Loaded loaded = Load();
    return loaded;
}

}  // namespace

std::optional<std::string> LoadCurses() {
    return Library().failure;
}

const CursesLibrary& Curses() {
    const Loaded& loaded = Library();
    if (loaded.failure) throw std::logic_error("curses used without being loaded");
    return loaded.table;
}

}  // namespace tr8::terminal
