// A terminal on fakes for the terminal layer's tests: a fake clock, a fake
// line, a scripted keyboard and a local screen whose transcript is kept.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/util/local_screen.h"
#include "door/terminal/fake_keyboard.h"
#include "door/terminal/terminal.h"
#include "tests/fixture/fake_clock.h"
#include "tests/fixture/fake_line.h"

namespace ks::fixture {

// Keeps what was written to the local screen, in order.
class TranscriptView : public ScreenView {
 public:
  void Present(const platform::ScreenCells&, int, int) override {}
  void Transcript(std::string_view text) override { text_.append(text); }
  const std::string& text() const { return text_; }
  void Clear() { text_.clear(); }

 private:
  std::string text_;
};

struct TerminalRig {
  // A remote caller on a fake line, unless `remote` is false.
  explicit TerminalRig(TerminalEmulation emulation = TerminalEmulation::kAnsi, bool remote = true,
                       int status_row = 25) {
    screen.SetView(&view);
    TerminalState& state = terminal.state();
    state.Emulation = emulation;
    state.ComPort = remote ? 1 : 0;
    state.LineSpeed = remote ? 38400 : 0;
    state.NodeNumber = 1;
    state.SecondsLeft = 3600;
    std::unique_ptr<FakeLine> owned;
    if (remote) {
      owned = std::make_unique<FakeLine>(&clock);
      line = owned.get();
    }
    terminal.OpenLine(std::move(owned), status_row);
  }

  // What reached the caller.
  std::string Sent() const { return line ? line->sent() : std::string(); }
  // The text of a screen row (1..25), trailing blanks removed.
  std::string Row(int row) const {
    std::string text;
    for (int column = 1; column <= kScreenColumns; ++column)
      text += static_cast<char>(screen.At(column, row).character);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  FakeClock clock;
  TranscriptView view;
  LocalScreen screen;
  FakeKeyboard keyboard{&clock};
  Terminal terminal{screen, clock, &keyboard};
  FakeLine* line = nullptr;  // owned by the terminal
};

}  // namespace ks::fixture
