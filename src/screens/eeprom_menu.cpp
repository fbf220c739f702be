#include "screens/eeprom_menu.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <vector>

#include "config/radio_words.h"
#include "link/backups.h"
#include "link/port_name.h"
#include "link/safe_programming.h"
#include "platform/cp437.h"
#include "platform/exit.h"
#include "platform/system_text.h"
#include "terminal/console.h"
#include "terminal/terminal.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/hints.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace tr8::screens {

using namespace tr8::link;

using namespace tr8::platform::literals;

namespace {

constexpr std::uint8_t kProgressBackground = 15;
constexpr std::uint8_t kProgressText = 0;

class ProgressWindow;

// The exchange's time, keyboard and dots on the program's terminal. Waits go through the
// terminal, so the screen is shown before each and the keyboard and the serial line are watched
// in one blocking wait.
class TerminalLinkHost final : public LinkClock, public KeyHook, public ExchangeView {
  public:
    // The dots go into `progress`; without one (the connection) there are none.
    explicit TerminalLinkHost(ProgressWindow* progress = nullptr) : progress_(progress) {}

    std::int64_t NowMs() override { return terminal::NowMs(); }
    void Delay(int ms) override { terminal::Delay(ms); }
    bool WaitReadable(std::span<const int> fds, int timeoutMs) override {
        int lineFd = -1;
        bool keys = false;
        for (const int fd : fds) {
            if (fd == kTerminalKeysFd)
                keys = true;
            else if (fd >= 0 && lineFd < 0)
                lineFd = fd;
        }
        if (keys)
            return terminal::WaitForKeyOr(lineFd, timeoutMs) != terminal::WaitResult::TimedOut;
        // A wait for the radio alone (a reply, a slice of the wait after "FIN") ends as soon as
        // a line is in, so a reply that an adapter hands over late still counts in time.
        return terminal::WaitForDescriptor(lineFd, timeoutMs);
    }

    int WaitFd() const override { return kTerminalKeysFd; }
    // A terminating signal during an exchange is its Esc (see EndingTheExchange).
    bool KeyWaiting() override { return Interrupted() || terminal::KeyPressed(); }
    std::uint8_t ReadKey() override { return Interrupted() ? kEscKey : terminal::ReadKey(); }
    void FlushKeys() override { ui::FlushKeyboard(); }

    void ProgressDot() override;

  private:
    static bool Interrupted() {
        return platform::OrderlyEndUnderway() && platform::InterruptPending();
    }

    ProgressWindow* progress_;
};

// An entry's exchange from "PROG" or "LECTURE" on. A terminating signal (the ssh session gone,
// SIGTERM) or the terminal lost ends it as Esc does, the end line of a programming included, and
// then the program, with the failure on standard error instead of a box nobody would see. An
// error that ends the program while the radio is being programmed (memory exhausted, a run-time
// error, an exception) still sends the end line first, so the radio leaves programming.
class EndingTheExchange {
  public:
    explicit EndingTheExchange(RadioExchange& exchange)
        : exchange_(exchange), endLine_(platform::AddExitAction([this] { SendEndLine(); })) {}
    ~EndingTheExchange() {
        SendEndLine();
        platform::RemoveExitAction(endLine_);
    }
    EndingTheExchange(const EndingTheExchange&) = delete;
    EndingTheExchange& operator=(const EndingTheExchange&) = delete;

    // From "PROG" to the end line the exchange sends itself.
    void Programming(bool underway) { programming_ = underway; }

    void Finish(const LinkResult& result) {
        programming_ = false;
        std::string words = "Echec dans la liaison";
        if (!result.detail.empty()) words += " : " + platform::Cp437ToUtf8(result.detail);
        ending_.Finish(words);
    }

  private:
    void SendEndLine() {
        if (!programming_) return;
        programming_ = false;
        exchange_.SendCommand('9', "FIN");
    }

    RadioExchange& exchange_;
    bool programming_ = false;
    platform::ExitActionId endLine_;
    platform::OrderlyEnd ending_;
};

RadioExchange MakeExchange(EepromContext& context, TerminalLinkHost& host) {
    return RadioExchange(context.port, host, host, host);
}

std::int16_t Column(std::size_t value) {
    return static_cast<std::int16_t>(value);
}

// An "erreur" box of any number of lines, centred, until a key is pressed.
void ShowAlert(const std::vector<std::string>& lines) {
    ui::ShowAlertAt(0, 7, lines);
}

void ShowPortFailure(const PortFailure& failure) {
    ShowAlert(ui::Wrap(PortFailureText(failure), 60));
}

// What opening the port had to say (a lock folder that may not be written in, an exclusive
// mode lifted), in an "avertissement" box until a key is pressed: the link goes on all the same.
void ShowPortNotes(const std::vector<std::string>& notes) {
    if (notes.empty()) return;
    ui::AlertBox box;
    for (const std::string& note : notes)
        for (std::string& line : ui::Wrap(note, 60)) box.lines.push_back(std::move(line));
    box.title = "avertissement";
    box.top = 7;
    box.endBlanks = 1;
    box.minWidth = static_cast<int>(box.title.size());
    ui::ShowAlertBox(box);
}

// A link failure as the user sees it: a port problem in its own box, anything else as
// "Echec" / "dans la liaison".
void ShowFailure(const LinkResult& result) {
    if (result.status == LinkStatus::PortFailure && result.port) {
        ShowPortFailure(*result.port);
        return;
    }
    ShowLinkFailure(15, 5, "Echec", "dans la liaison");
}

// False after putting what went wrong into `problems`.
bool Backup(EepromContext& context, const config::Image& image, BackupOperation operation,
            std::vector<std::string>& problems) {
    const auto now = context.now ? context.now() : std::chrono::system_clock::now();
    const auto dir = context.backupDir ? context.backupDir : BackupDirectory();
    const BackupResult result =
        dir ? WriteBackup(image, operation, *dir, now) : WriteBackup(image, operation);
    if (!result.path) problems = ui::Wrap(result.error, 60);
    return result.path.has_value();
}

// The progress window of an entry (interior columns left..right, rows y + 2 .. y + 4) with its
// hint line and its line of text on the first row; the progress dots fill the rows below.
class ProgressWindow {
  public:
    ProgressWindow(std::int16_t left, std::int16_t right, std::int16_t y, std::string_view hint,
                   std::string_view text)
        : window_(left, Column(y + 2), right, Column(y + 4),
                  {.frame = ui::Frame::Double, .colours = {kProgressBackground, kProgressText}}),
          hint_(hint) {
        window_.Activate();
        window_.Put(1, 1, text);
    }
    // A new step: the window shows only `text`, and the dots start over.
    void Say(std::string_view text) {
        window_.Clear();
        window_.Put(1, 1, text);
        dots_ = 0;
    }
    // One more dot, in reading order from the second row on. The dot rows hold one dot less
    // than their cells, as they always have: when they are full they are emptied and the dots
    // start over.
    void Dot() {
        const int width = window_.Width();
        if (dots_ == width * (window_.Height() - 1) - 1) {
            for (int row = 2; row <= window_.Height(); ++row) window_.PutRow(row, "");
            dots_ = 0;
        }
        window_.Put(dots_ % width + 1, dots_ / width + 2, ".");
        ++dots_;
    }
    void Close() {
        hint_.Done();
        window_.Done();
    }

  private:
    ui::Window window_;
    ui::MessageLine hint_;
    int dots_ = 0;
};

void TerminalLinkHost::ProgressDot() {
    if (progress_ != nullptr) progress_->Dot();
}

// The one-row notice under a progress window for two seconds, as the verification shows success;
// its frame starts on the row below the window's.
void ShowSuccess(std::int16_t x, std::int16_t y, std::string_view text) {
    ui::AlertBox done;
    done.lines = {std::string(text)};
    done.title = {};
    done.left = x - 5;
    done.top = y + 7;
    done.endBlanks = 1;
    done.colours = {kProgressBackground, kProgressText};
    done.hint = {};
    ui::OpenAlertBox shown(done);
    terminal::Delay(2000);
}

}  // namespace

bool AskProgramUnread() {
    ui::AlertBox question;
    question.lines = {
        std::string("configuration jamais lue d'une radio : programmer quand même ? O/N"_cp)};
    question.title = {};
    question.endBlanks = 1;
    question.colours = {kProgressBackground, kProgressText};
    question.hint = "Tapez O ou N (Esc : rien n'est envoyé)"_cp;
    ui::OpenAlertBox shown(question);
    for (;;) {
        const std::uint8_t key = terminal::ReadKey();
        if (key == 0) {
            (void)terminal::ReadKey();  // an extended key is no answer
        } else if (key == 'O' || key == 'o') {
            return true;
        } else if (key == 'N' || key == 'n' || key == kEscKey) {
            return false;
        }
        ui::AlarmBeep();
    }
}

void ShowLinkFailure(std::int16_t x, std::int16_t y, std::string_view line1,
                     std::string_view line2) {
    ui::ShowAlertAt(x - 5, y + 2, {std::string(line1), std::string(line2)});
}

bool ConnectRadio(EepromContext& context, std::int16_t x, std::int16_t y) {
    ui::MessageLine hint("liaison avec la eeprom"_cp);
    ui::Window window(Column(x - 3), Column(y + 2), Column(x + 30), Column(y + 7),
                      {.frame = ui::Frame::Double, .colours = ui::AlertColours});
    window.SetTitle("connexion");
    window.Put(1, 1, "Branchez le poste"_cp);
    window.Put(1, 2, "Mettre sous tension"_cp);
    window.Put(1, 3, "Esc : abandon de la liaison"_cp);
    window.Put(1, 5, "Caractéristiques de la liaison:"_cp);
    std::string portLine = platform::Text("  Port    : COM "_cp);
    portLine += context.port.portNumber == 0 ? '1' : '2';
    std::string device = context.port.DeviceName();
    const auto width = static_cast<std::size_t>(window.Width());
    // The device is named only where the line keeps a blank column before the frame.
    const auto fits = [&] { return portLine.size() + device.size() + 3 < width; };
    if (!device.empty() && !fits()) {
        // A stable name under /dev/serial/by-id is long; the device it stands for is short.
        const PortName name = NamePort(device);
        if (!name.resolved.empty()) device = name.resolved;
    }
    if (!device.empty() && fits()) portLine += " (" + platform::WithoutControlBytes(device) + ")";
    window.Put(1, 6, portLine);

    ui::AlarmBeep();
    TerminalLinkHost host;
    RadioExchange exchange = MakeExchange(context, host);
    const bool wasOpen = context.port.IsOpen();
    const LinkResult result = exchange.ConnectRadio();
    window.Done();
    hint.Done();
    if (result.status == LinkStatus::PortFailure && result.port) ShowPortFailure(*result.port);
    if (!wasOpen && context.port.IsOpen()) ShowPortNotes(context.port.OpenNotes());
    return result.Ok();
}

void ProgramEntry(EepromContext& context, std::int16_t x, std::int16_t y) {
    config::EncodeImage(context.tables, context.image);
    // The shipped default would overwrite what the radio holds beyond the settings with the
    // erased state: a radio is programmed with it only when the user says so.
    if (config::NeverReadFromRadio(context.image) && !AskProgramUnread()) return;
    ProgressWindow window(Column(x - 5), Column(x + 21), y, ui::kAbandonHint,
                          "programmation en cours"_cp);
    std::vector<std::string> backupProblem;
    Backup(context, context.image, BackupOperation::Program, backupProblem);

    TerminalLinkHost host(&window);
    RadioExchange exchange = MakeExchange(context, host);
    // Whatever did not end with the radio's positive answer to "FIN" is shown as a failure, so
    // that a half-programmed radio is never taken for a programmed one.
    EndingTheExchange ending(exchange);
    ending.Programming(true);
    const LinkResult result = exchange.ProgramRadio(context.image);
    ending.Finish(result);
    if (!result.Ok()) ShowFailure(result);
    if (!backupProblem.empty()) ShowAlert(backupProblem);
    window.Close();
}

void ReadEntry(EepromContext& context, std::int16_t x, std::int16_t y) {
    ProgressWindow window(Column(x - 2), Column(x + 16), y,
                          "\x00"
                          "Esc\x01: abandon de la lecture"_cp,
                          "lecture en cours"_cp);
    context.port.ClearQueue(context.port.ReceiveQueue());

    // The read goes into a copy: words the radio does not send keep their values, and the
    // configuration changes only when the read has come to its end line.
    config::Image copy = context.image;
    TerminalLinkHost host(&window);
    RadioExchange exchange = MakeExchange(context, host);
    EndingTheExchange ending(exchange);
    const LinkResult result = exchange.ReadRadio(copy);
    ending.Finish(result);
    std::vector<std::string> backupProblem;
    if (result.Ok()) {
        context.image = copy;
        config::DecodeImage(context.image, context.tables);
        context.currentFileName.clear();
        if (context.showStatus) context.showStatus();
        // The image takes what came, but an end line before every programmed word is no
        // complete read: nobody is to program radios from it unknowingly. Such an image is not
        // what the radio holds, so it is not kept as a backup of it either.
        if (exchange.ReadComplete()) {
            Backup(context, copy, BackupOperation::Read, backupProblem);
        } else {
            ShowAlert({platform::Text("lecture incomplète"_cp),
                       std::to_string(exchange.ProgrammedWordsReceived()) +
                           platform::Text(" mots reçus sur "_cp) +
                           std::to_string(kProgrammedWords)});
        }
    } else {
        ShowFailure(result);
    }
    if (!backupProblem.empty()) ShowAlert(backupProblem);
    window.Close();
}

void VerifyEntry(EepromContext& context, std::int16_t x, std::int16_t y) {
    ProgressWindow window(Column(x - 5), Column(x + 21), y,
                          "\x00"
                          "Esc\x01: abandon de la vérification"_cp,
                          " Vérification en cours"_cp);
    config::EncodeImage(context.tables, context.image);

    TerminalLinkHost host(&window);
    RadioExchange exchange = MakeExchange(context, host);
    EndingTheExchange ending(exchange);
    const VerifyResult result = exchange.VerifyRadio(context.image);
    ending.Finish(result.link);
    switch (result.outcome) {
        case VerifyOutcome::Equal:
            ShowSuccess(x, y, " vérification réussie "_cp);
            break;
        case VerifyOutcome::Different:
            ShowLinkFailure(15, 10, "Mauvaise programmation", "Recommencez");
            break;
        case VerifyOutcome::LinkFailure:
            ShowFailure(result.link);
            break;
        case VerifyOutcome::Abandoned:
            break;
    }
    window.Close();
}

void SafeProgramEntry(EepromContext& context, std::int16_t x, std::int16_t y) {
    ProgressWindow window(Column(x - 5), Column(x + 21), y, ui::kAbandonHint,
                          "lecture du poste"_cp);
    config::EncodeImage(context.tables, context.image);

    std::vector<std::string> backupProblem;
    TerminalLinkHost host(&window);
    RadioExchange exchange = MakeExchange(context, host);
    EndingTheExchange ending(exchange);
    SafeProgramming how;
    how.keepRadioWords = true;
    how.stepBegins = [&](SafeStep step) {
        ending.Programming(step == SafeStep::Program);
        if (step == SafeStep::Program) window.Say("programmation en cours"_cp);
        if (step == SafeStep::Verify) window.Say(" Vérification en cours"_cp);
    };
    how.backup = [&](const config::Image& before, const config::Image& sent) {
        if (!Backup(context, before, BackupOperation::BeforeProgram, backupProblem)) {
            backupProblem.push_back(std::string("rien n'a été programmé"_cp));
            return false;
        }
        Backup(context, sent, BackupOperation::Program, backupProblem);
        return true;
    };
    const SafeProgramResult result = ProgramSparingTheRadio(exchange, context.image, how);
    ending.Finish(result.link);
    switch (result.outcome) {
        case SafeOutcome::Verified:
            ShowSuccess(x, y, " programmation vérifiée "_cp);
            break;
        case SafeOutcome::ReadIncomplete:
            ShowAlert({std::string("lecture du poste incomplète :"_cp),
                       std::string("rien n'a été programmé"_cp)});
            break;
        case SafeOutcome::BackupFailed:  // the box of the backup problem says it
            break;
        case SafeOutcome::Different:
            ShowLinkFailure(15, 10, "Mauvaise programmation", "Recommencez");
            break;
        case SafeOutcome::ReadFailed:
        case SafeOutcome::ProgramFailed:
        case SafeOutcome::VerifyFailed:
            ShowFailure(result.link);
            break;
    }
    if (!backupProblem.empty()) ShowAlert(backupProblem);
    window.Close();
}

namespace {

// What the menu's entries work on: each entry does its exchange at the entry chosen.
struct EepromEntries {
    EepromContext& context;
    ui::PullDownMenu& menu;

    template <void (*Exchange)(EepromContext& context, std::int16_t x, std::int16_t y)>
    static bool At(EepromEntries& on) {
        const ui::ItemPlace at = ui::ItemAt(on.menu);
        Exchange(on.context, at.x, at.y);
        return false;
    }
};

ui::MenuEntries<EepromEntries> Entries() {
    static const std::array<ui::MenuEntry<EepromEntries>, 4> entries{{
        {"Programmation", &EepromEntries::At<ProgramEntry>, "*PROGRAMMATION"},
        {"Lecture", &EepromEntries::At<ReadEntry>, "*LECTURE"},
        {platform::Text("Vérification"_cp), &EepromEntries::At<VerifyEntry>, "*VERIFICATION"},
        {platform::Text("Programmation sûre"_cp), &EepromEntries::At<SafeProgramEntry>,
         "*PROGRAMMATION SURE"},
    }};
    return entries;
}

}  // namespace

std::vector<std::string_view> EepromMenuTopics() {
    std::vector<std::string_view> topics;
    ui::AddTopics(topics, Entries());
    return topics;
}

void EepromMenu(EepromContext& context, std::int16_t entryX, std::int16_t barY) {
    if (!ConnectRadio(context, Column(entryX - 4), barY)) return;
    ui::PullDownMenu menu;
    // P stays the plain programming's letter, as it always was.
    menu.letterItems = 3;
    EepromEntries on{context, menu};
    menu.Init(entryX, Column(barY + 2), Entries(), on, context.showHelp, &ui::MainMenuColours);
}

}  // namespace tr8::screens
