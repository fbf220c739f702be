#pragma once

// The processes a program started, for tests that check nothing is left running: a print
// command writes its process group's number ($$ of the shell that leads it) into a file.

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace tr8::testing {

// The number written whole (ended by a line feed) into `file`; 0 until then.
inline pid_t GroupWrittenIn(const std::filesystem::path& file) {
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.ends_with("\n") ? static_cast<pid_t>(std::stol(text)) : 0;
}

// The processes of the group still running (zombies, which have ended, aside).
inline int LiveMembersOf(pid_t group) {
    int live = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        const std::string stat((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        // "pid (name) state parent group ...": the name may hold blanks and parentheses.
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        long parent = 0;
        long pgrp = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %ld %ld", &state, &parent, &pgrp) == 3 &&
            pgrp == group && state != 'Z')
            ++live;
    }
    return live;
}

// Waits until `done` holds, looking every few milliseconds; false when it still does not after
// a minute, a bound that only tells a hang from a loaded machine.
template <typename Condition>
bool Eventually(Condition done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Waits until no process of the group runs any more.
inline bool GroupEnds(pid_t group) {
    return Eventually([&] { return LiveMembersOf(group) == 0; });
}

}  // namespace tr8::testing
