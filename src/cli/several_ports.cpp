#include "cli/several_ports.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "cli/port_board.h"
#include "link/backups.h"
#include "link/network_line.h"
#include "link/port_name.h"
#include "platform/exit.h"
#include "platform/serial_discovery.h"
#include "platform/tty.h"

namespace tr8::cli {

namespace {

std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs `work` for each of `count` ports at once, each on its own thread, drawing `board` at most
// every 100 ms until all are done. True when memory ran out in the work, in starting a thread or
// in the drawing; the other ports still come to their end.
bool AllAtOnce(std::size_t count, PortBoard& board,
               const std::function<void(std::size_t port)>& work) {
    std::atomic<bool> exhausted{false};
    const auto outOfMemory = [&exhausted](const auto& step) {
        try {
            step();
        } catch (const std::bad_alloc&) {
            exhausted = true;
        } catch (const std::system_error& error) {
            if (!platform::OutOfResources(error)) throw;
            exhausted = true;
        }
    };
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    std::size_t running = 0;
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto body = [&, i] {
            outOfMemory([&] { work(i); });
            std::lock_guard lock(doneMutex);
            --running;
            doneChanged.notify_all();
        };
        {
            std::lock_guard lock(doneMutex);
            ++running;
        }
        bool started = false;
        outOfMemory([&] {
            threads.emplace_back(body);
            started = true;
        });
        if (!started) {
            std::lock_guard lock(doneMutex);
            --running;
        }
    }
    {
        std::unique_lock lock(doneMutex);
        while (running > 0) {
            doneChanged.wait_for(lock, std::chrono::milliseconds(100));
            lock.unlock();
            outOfMemory([&] { board.Draw(SteadyMs()); });
            lock.lock();
        }
    }
    for (auto& thread : threads) thread.join();
    return exhausted;
}

}  // namespace

std::vector<std::string> PortsOf(std::string_view command, const LinkArguments& arguments,
                                 LinkEnvironment& environment, Output& io, int noPortCode,
                                 int& code) {
    if (!arguments.allPorts) return arguments.ports;
    if (!arguments.ports.empty()) {
        code = Usage(command, "--all-ports et --port ne vont pas ensemble", io);
        return {};
    }
    const platform::DiscoveryContext machine =
        environment.machine ? *environment.machine : platform::ThisAccount();
    std::vector<std::string> devices;
    for (const auto& port : platform::DiscoverSerialPorts(machine, false))
        devices.push_back(port.PreferredName());
    if (devices.empty()) {
        io.err << "tr8: --all-ports : aucun port série USB trouvé (« tr8 ports » donne les "
                  "causes habituelles)\n";
        code = noPortCode;
    }
    return devices;
}

int OnEveryPort(std::string_view command, const Options& options, const LinkArguments& arguments,
                const std::vector<std::string>& devices, Output& io, LinkEnvironment& environment,
                int openFailureCode, const PortJob& job, bool signalEnds) {
    const platform::DiscoveryContext machine =
        environment.machine ? *environment.machine : platform::ThisAccount();
    std::vector<link::PortName> ports;
    for (const auto& device : devices) ports.push_back(link::NamePort(device, &machine));
    for (std::size_t i = 0; i < devices.size(); ++i) {
        for (std::size_t j = i + 1; j < devices.size(); ++j) {
            if (!link::SamePort(ports[i], ports[j])) continue;
            return Usage(command,
                         "le même port est donné deux fois : " + devices[i] +
                             (devices[i] == devices[j] ? std::string() : " et " + devices[j]),
                         io);
        }
    }
    std::unique_ptr<Interrupts> interrupts;
    if (!environment.keys)
        interrupts =
            std::make_unique<Interrupts>("tr8: interrompu ; les ports ont été remis en état\n");
    std::vector<std::string> names;
    for (const auto& port : ports) names.push_back(link::ShownPort(port, link::Beside::Resolved));
    std::ostream* terminal = environment.progress;
    if (!terminal && platform::IsTerminal(STDERR_FILENO)) terminal = &std::cerr;
    PortBoard board(names, terminal, io.out, io.err);

    std::vector<std::unique_ptr<Session>> sessions;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        sessions.push_back(std::make_unique<Session>(
            options, arguments, environment,
            PortPlace{devices[i], interrupts.get(), std::make_unique<BoardView>(board, i, names[i]),
                      link::PortFileName(ports[i])}));
    }
    bool refused = false;
    for (auto& session : sessions) {
        if (auto failure = session->Open()) {
            io.err << "tr8: " << *failure << '\n';
            refused = true;
        }
        session->NotePort(io);
    }
    if (refused) {
        io.err << "tr8: rien n'a été envoyé sur aucun port\n";
        return openFailureCode;
    }

    struct PortStreams {
        PortStreams(PortBoard& board, std::istream* in)
            : outLines(board, true), errLines(board, false), io{out, err, in} {}
        BoardLines outLines;
        BoardLines errLines;
        std::ostream out{&outLines};
        std::ostream err{&errLines};
        Output io;
    };
    std::vector<std::unique_ptr<PortStreams>> streams;
    for (std::size_t i = 0; i < devices.size(); ++i)
        streams.push_back(std::make_unique<PortStreams>(board, &io.Input()));
    std::vector<PortOutcome> outcomes(devices.size());
    // Memory that ran out anywhere in the run (a port's work, its board line, a thread that
    // could not start, the board's drawing): every port ends its exchange as it can and is put
    // back, then the run ends as the program does when memory runs out.
    const bool exhausted = AllAtOnce(devices.size(), board, [&](std::size_t i) {
        outcomes[i] = job(*sessions[i], streams[i]->io);
        // The board keeps it short; the result line says why.
        const std::string& summary = outcomes[i].summary;
        board.State(i, summary.substr(0, summary.find(" :")), false);
    });
    if (exhausted) {
        // Each port's exchange has ended (the end line out where a programming had begun):
        // the ports go back as they were found before the message.
        sessions.clear();
        platform::OutOfMemory();
    }
    board.Draw(SteadyMs(), true);
    streams.clear();  // what a port left without its line feed comes out now

    int code = kExitOk;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        io.out << link::ShownPort(ports[i], link::Beside::ResolvedOrStable) << " : "
               << outcomes[i].summary << '\n';
        code = std::max(code, outcomes[i].code);
    }
    io.out.flush();
    if (!signalEnds && interrupts && interrupts->Interrupted()) code = kExitFailure;
    return code;
}

}  // namespace tr8::cli
