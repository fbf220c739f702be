// The radio commands on ports on another machine: the real ser2net on loopback in front of the
// simulated radio's pseudo-terminal, reached as rfc2217://127.0.0.1:PORT. Skipped where ser2net
// is not installed.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/link_commands.h"
#include "config/config_file.h"
#include "config/working_tables.h"
#include "link/exchange_host.h"
#include "link/radio_image.h"
#include "radiosim/pty_radio.h"
#include "radiosim/radio_sim.h"
#include "support/loopback_server.h"
#include "support/random_images.h"
#include "support/scratch_dir.h"
#include "support/ser2net_process.h"

extern char** environ;

namespace tr8::cli {
namespace {

using radiosim::PtyRadio;
using radiosim::RadioSim;
using tr8::testing::ScratchDir;
using tr8::testing::Ser2net;
using tr8::testing::Ser2netProgram;

config::Image Pattern(std::uint16_t seed) {
    return tr8::testing::PatternImage(seed);
}

// A blank radio's memory once programmed with `file`: the file as programming sends it (loaded,
// decoded and encoded) in the words a programming sends, the rest left blank.
config::Image ProgrammedWith(const config::Image& file) {
    config::Image image = file;
    config::WorkingTables tables = config::StartupTables();
    config::DecodeImage(image, tables);
    config::EncodeImage(tables, image);
    for (std::size_t w = link::kProgrammedWords; w < image.size(); ++w) image[w] = 0xFFFF;
    return image;
}

// A radio on its own pseudo-terminal.
struct Radio {
    Radio() : pty(sim) {
        if (!pty.Start().empty()) throw std::runtime_error("no pseudo-terminal");
    }
    std::vector<std::string> Lines() {
        return pty.WithRadio([](RadioSim& r) { return r.Stats().lines; });
    }
    config::Image Memory() {
        return pty.WithRadio([](RadioSim& r) { return r.Memory(); });
    }
    RadioSim sim;
    PtyRadio pty;
};

// A command run as the program runs it (the machine's clock and serial devices), with no keys.
struct CommandRun {
    int code = -1;
    std::string out;
    std::string err;
};

CommandRun RunCommand(int (*command)(const Options&, std::span<const std::string>, Output&,
                                     LinkEnvironment&),
                      const ScratchDir& scratch, std::vector<std::string> args) {
    link::NoKeys keys;
    LinkEnvironment environment;
    environment.keys = &keys;
    environment.backupDir = scratch / "backups";
    std::ostringstream out, err;
    Output io{out, err};
    Options options;
    CommandRun run;
    run.code = command(options, args, io, environment);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// The lines from the first command on: the greetings before it depend on the moment the radio
// answers, the rest is the exchange itself.
std::vector<std::string> FromCommand(const std::vector<std::string>& lines) {
    std::size_t first = 0;
    while (first < lines.size() && lines[first] == lines.front()) ++first;
    return {lines.begin() + static_cast<long>(first), lines.end()};
}

#define SKIP_WITHOUT_SER2NET() \
    if (Ser2netProgram().empty()) GTEST_SKIP() << "ser2net is not installed"

TEST(RemotePort, ProgramsReadsAndVerifiesThroughSer2netAsOverTheCableItself) {
    SKIP_WITHOUT_SER2NET();
    ScratchDir scratch;
    const config::Image file = Pattern(0x3217);
    const auto path = scratch / "RADIO.TR8";
    ASSERT_TRUE(config::WriteImageFile(path, file));

    Radio direct;
    const CommandRun local = RunCommand(
        RunProgramWith, scratch, {path.string(), "--port", direct.pty.SlavePath(), "--force"});
    ASSERT_EQ(local.code, 0) << local.err;

    Radio remote;
    // The far port's settings while the radio is being programmed, whatever ser2net had.
    termios during{};
    bool seen = false;
    remote.sim.onProgrammed = [&] { seen = remote.pty.DeviceSettings(during); };
    Ser2net server(scratch.path(), {remote.pty.SlavePath()});
    ASSERT_TRUE(server.Started());
    const CommandRun programmed =
        RunCommand(RunProgramWith, scratch, {path.string(), "--port", server.Url(0), "--force"});
    ASSERT_EQ(programmed.code, 0) << programmed.err;
    EXPECT_EQ(remote.Memory(), ProgrammedWith(file));
    EXPECT_EQ(FromCommand(remote.Lines()), FromCommand(direct.Lines()));
    ASSERT_TRUE(seen);
    EXPECT_EQ(::cfgetospeed(&during), B9600);
    EXPECT_EQ(::cfgetispeed(&during), B9600);
    EXPECT_EQ(during.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(during.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(during.c_iflag & (IXON | IXOFF), 0u);
    // ser2net on a pseudo-terminal never confirms DTR: said once, and the exchange goes on.
    EXPECT_NE(programmed.err.find(server.Shown(0) + " ne confirme pas les réglages de DTR et RTS"),
              std::string::npos)
        << programmed.err;

    const CommandRun verified =
        RunCommand(RunVerifyWith, scratch, {path.string(), "--port", server.Url(0)});
    EXPECT_EQ(verified.code, 0) << verified.err << verified.out;

    const auto readPath = scratch / "READ.TR8";
    const CommandRun read =
        RunCommand(RunReadWith, scratch, {readPath.string(), "--port", server.Url(0)});
    ASSERT_EQ(read.code, 0) << read.err;
    const auto back = config::ReadImageFile(readPath);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, remote.Memory());
}

TEST(RemotePort, TwoRemotePortsAndALocalOneAtOnce) {
    SKIP_WITHOUT_SER2NET();
    ScratchDir scratch;
    const config::Image file = Pattern(0x0808);
    const auto path = scratch / "FLOTTE.TR8";
    ASSERT_TRUE(config::WriteImageFile(path, file));
    std::deque<Radio> radios(3);
    Ser2net server(scratch.path(), {radios[0].pty.SlavePath(), radios[1].pty.SlavePath()});
    ASSERT_TRUE(server.Started());
    const CommandRun run =
        RunCommand(RunProgramWith, scratch,
                   {path.string(), "--port", server.Url(0), "--port", server.Url(1), "--port",
                    radios[2].pty.SlavePath(), "--force"});
    ASSERT_EQ(run.code, 0) << run.err << run.out;
    for (auto& radio : radios) EXPECT_EQ(radio.Memory(), ProgrammedWith(file));
    // A result line per port, the remote ones named by their address.
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_NE(run.out.find(server.Shown(i)), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(radios[2].pty.SlavePath()), std::string::npos) << run.out;
    // Each port's backup is named after it, the remote ones by their address.
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string tag = "127.0.0.1-" + std::to_string(server.Port(i));
        bool named = false;
        for (const auto& entry : std::filesystem::directory_iterator(scratch / "backups"))
            named = named || entry.path().filename().string().find(tag) != std::string::npos;
        EXPECT_TRUE(named) << tag;
    }
}

TEST(RemotePort, ABusyPortALostConnectionAndARefusedOneAreNamed) {
    SKIP_WITHOUT_SER2NET();
    ScratchDir scratch;
    const auto path = scratch / "RADIO.TR8";
    ASSERT_TRUE(config::WriteImageFile(path, Pattern(0x5555)));
    {
        Radio radio;
        Ser2net server(scratch.path(), {radio.pty.SlavePath()});
        ASSERT_TRUE(server.Started());
        // Another client holds the port: ser2net turns the second away.
        const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(server.Port(0)));
        ASSERT_EQ(::connect(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Served once its negotiation has come.
        std::uint8_t first = 0;
        ASSERT_EQ(::recv(holder, &first, 1, 0), 1);
        const CommandRun busy = RunCommand(RunProgramWith, scratch,
                                           {path.string(), "--port", server.Url(0), "--force"});
        EXPECT_EQ(busy.code, 1);
        EXPECT_NE(busy.err.find("port occupé sur " + server.Shown(0)), std::string::npos)
            << busy.err;
        ::close(holder);
    }

    Radio radio;
    Ser2net server(scratch.path(), {radio.pty.SlavePath()});
    ASSERT_TRUE(server.Started());
    {
        // ser2net goes away in the middle of the records.
        const auto stored = [&] {
            return radio.pty.WithRadio([](RadioSim& r) { return r.Stats().recordsStored; });
        };
        const int before = stored();
        radio.pty.WithRadio([](RadioSim& r) { r.Faults().silentFromRecord = 30; });
        CommandRun lost;
        std::atomic<bool> done{false};
        std::thread command([&] {
            lost = RunCommand(RunProgramWith, scratch,
                              {path.string(), "--port", server.Url(0), "--force"});
            done.store(true);
        });
        // Records 0 to 29 stored; the program then waits for the answer to record 30.
        while (stored() < before + 30 && !done.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server.Kill(SIGKILL);
        command.join();
        EXPECT_EQ(lost.code, 1);
        EXPECT_NE(lost.err.find("liaison perdue avec " + server.Shown(0)), std::string::npos)
            << lost.err;
        EXPECT_NE(lost.err.find("la ligne de fin (FIN) n'a pas pu être envoyée"), std::string::npos)
            << lost.err;
    }

    // Nothing listens any more.
    const CommandRun refused =
        RunCommand(RunProgramWith, scratch, {path.string(), "--port", server.Url(0), "--force"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("connexion refusée par " + server.Shown(0)), std::string::npos)
        << refused.err;
}

TEST(RemotePort, ASettingRefusedAndTheSameEndpointTwiceAreToldBeforeAnythingIsSent) {
    ScratchDir scratch;
    const auto path = scratch / "RADIO.TR8";
    ASSERT_TRUE(config::WriteImageFile(path, Pattern(0x1234)));
    {
        testing::ScriptedServer server(
            [](int fd) { testing::telnet::ConfirmSettings(fd, 115200); });
        const CommandRun run =
            RunCommand(RunProgramWith, scratch, {path.string(), "--port", server.Url(), "--force"});
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find("refuse le réglage 9600 bit/s 8N1"), std::string::npos) << run.err;
    }
    const int port = testing::FreeLoopbackPort();
    const std::string p = std::to_string(port);
    const CommandRun twice = RunCommand(RunProgramWith, scratch,
                                        {path.string(), "--port", "rfc2217://localhost:" + p,
                                         "--port", "rfc2217://127.0.0.1:" + p});
    EXPECT_EQ(twice.code, 2);
    EXPECT_NE(twice.err.find("le même port est donné deux fois"), std::string::npos) << twice.err;
}

}  // namespace
}  // namespace tr8::cli
