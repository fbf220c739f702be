#pragma once

// What a session shows of its exchanges: on its own, a bar on one line of a terminal; as one of
// several ports, its line of the board (port_board.h) and whole message lines above it.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "cli/port_board.h"
#include "link/exchange_host.h"

namespace tr8::cli {

// The bar's line (without the carriage return that redraws it): "LABEL [####....] 40 %";
// `total` above 0.
std::string RenderProgress(std::string_view label, std::size_t done, std::size_t total);
// The line of a wait: "  attente : 12 s".
std::string RenderWaiting(std::int64_t seconds);

// What a session shows of its exchanges, besides the records done and the waits.
class RunView : public link::ExchangeView {
  public:
    void ProgressDot() override {}
    // Ends what is drawn (the bar's line) before something else is written.
    virtual void Finish() = 0;
    // How long the run has been waiting, from now on.
    virtual void ShowWaiting(bool show) = 0;
    // The step or the radio under way.
    virtual void Relabel(std::string label) = 0;
    // A line for the person at the terminal.
    virtual void Say(std::string_view text) = 0;
    // Whether what is said is shown at all.
    virtual bool Shown() const = 0;
};

// A bar on one line of a terminal, redrawn in place; nothing anywhere else.
class ProgressBar final : public RunView {
  public:
    ProgressBar(std::ostream* out, std::string label) : out_(out), label_(std::move(label)) {}
    ~ProgressBar() override { Finish(); }
    void RecordsDone(std::size_t done, std::size_t total) override {
        if (!out_ || total == 0) return;
        *out_ << '\r' << RenderProgress(label_, done, total) << std::flush;
        drawn_ = true;
    }
    void Finish() override {
        if (drawn_) *out_ << '\n' << std::flush;
        drawn_ = false;
        shownSeconds_ = -1;
    }
    // On its own line under what was said.
    void ShowWaiting(bool show) override { showWaiting_ = show; }
    void Waiting(std::int64_t elapsedMs) override {
        if (!out_ || !showWaiting_) return;
        const std::int64_t seconds = elapsedMs / 1000;
        if (seconds == shownSeconds_) return;
        shownSeconds_ = seconds;
        *out_ << '\r' << RenderWaiting(seconds) << std::flush;
        drawn_ = true;
    }
    void Relabel(std::string label) override {
        Finish();
        label_ = std::move(label);
    }
    bool Shown() const override { return out_ != nullptr; }
    // Where the bar goes.
    void Say(std::string_view text) override {
        if (!out_) return;
        Finish();
        *out_ << text << '\n' << std::flush;
    }

  private:
    std::ostream* out_;
    std::string label_;
    bool drawn_ = false;
    bool showWaiting_ = false;
    std::int64_t shownSeconds_ = -1;
};

// One port's line of a board of several ports. What the session says goes above the board,
// after the port's name.
class BoardView final : public RunView {
  public:
    BoardView(PortBoard& board, std::size_t port, std::string name)
        : board_(board), port_(port), name_(std::move(name)) {}
    void RecordsDone(std::size_t done, std::size_t total) override {
        board_.Progress(port_, done, total);
    }
    void Finish() override {}
    void ShowWaiting(bool) override {}
    void Relabel(std::string label) override { board_.State(port_, std::move(label)); }
    void Say(std::string_view text) override {
        board_.Message(false, name_ + " : " + std::string(text));
    }
    bool Shown() const override { return true; }

  private:
    PortBoard& board_;
    std::size_t port_;
    std::string name_;
};

// A stream whose whole lines go to a board's messages: what a port's session writes while other
// ports go on comes out line by line, never mixed with another port's.
class BoardLines final : public std::streambuf {
  public:
    BoardLines(PortBoard& board, bool toOut) : board_(board), toOut_(toOut) {}
    ~BoardLines() override {
        if (!line_.empty()) board_.Message(toOut_, line_);
    }

  protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        Put(traits_type::to_char_type(c));
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        for (std::streamsize i = 0; i < count; ++i) Put(text[i]);
        return count;
    }

  private:
    void Put(char c) {
        if (c != '\n') {
            line_ += c;
            return;
        }
        board_.Message(toOut_, line_);
        line_.clear();
    }
    PortBoard& board_;
    bool toOut_;
    std::string line_;
};

}  // namespace tr8::cli
