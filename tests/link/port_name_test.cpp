/*
 * Checks how the name a user gives for a port becomes the text shown for it and a file name, and
 * when two names mean one port. Names go through NamePort first, and ShownPort, PortFileName and
 * SamePort work from its result. Symbolic links in a scratch directory lead to /dev/null, so links
 * are resolved without any serial hardware.
 */
#include "link/port_name.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scratch_dir.h"

namespace tr8::link {
namespace {

namespace fs = std::filesystem;

TEST(PortName, ShowsTheNameGivenAndWhereALinkLeads) {
    tr8::testing::ScratchDir scratch;
    const fs::path radio = scratch.path() / "radio1";
    fs::create_symlink("/dev/null", radio);

    struct Case {
        std::string given;
        std::string board;   // Beside::Resolved
        std::string result;  // Beside::ResolvedOrStable
        std::string file;
    };
    // The file name comes from where the link leads, so radio1 gives "null". An escape character
    // is shown as "?" but left out of the file name together with the bracket, while the colons of
    // a network address become underscores.
    const Case cases[] = {
        {radio.string(), radio.string() + " (/dev/null)", radio.string() + " (/dev/null)", "null"},
        {"/dev/null", "/dev/null", "/dev/null", "null"},
        {"/dev/ttyUSB9", "/dev/ttyUSB9", "/dev/ttyUSB9", "ttyUSB9"},  // no such device
        {"/dev/tty\x1b[2J", "/dev/tty?[2J", "/dev/tty?[2J", "tty2J"},
        {"rfc2217://[::1]:3001", "[::1]:3001", "[::1]:3001", "__1-3001"},
    };
    for (const Case& c : cases) {
        const PortName name = NamePort(c.given);
        EXPECT_EQ(name.given, c.given);
        EXPECT_EQ(ShownPort(name, Beside::Resolved), c.board) << c.given;
        EXPECT_EQ(ShownPort(name, Beside::ResolvedOrStable), c.result) << c.given;
        EXPECT_EQ(PortFileName(name), c.file) << c.given;
    }
}

TEST(PortName, KnowsOnePortUnderTwoNames) {
    tr8::testing::ScratchDir scratch;
    const fs::path link = scratch.path() / "usb-FTDI-if00";
    fs::create_symlink("/dev/null", link);

    struct Case {
        const char* first;
        std::string second;
        bool same;
    };
    const Case cases[] = {
        {"/dev/null", link.string(), true},
        {"/dev/null", "/dev/zero", false},
        {"/dev/ttyUSB9", "/dev/ttyUSB9", true},  // no such device, but the same text
        {"/dev/ttyUSB9", "/dev/ttyUSB8", false},
        {"rfc2217://localhost:3001", "rfc2217://127.0.0.1:3001", true},
        {"rfc2217://localhost:3001", "rfc2217://localhost:3002", false},
        {"rfc2217://localhost:3001", "/dev/null", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SamePort(NamePort(c.first), NamePort(c.second)), c.same)
            << c.first << " " << c.second;
}

}  // namespace
}  // namespace tr8::link
