// Feeds arbitrary display files to ShowFile, and their lines to the door's
// writers of colour and information codes (WriteMci, WritePiped), for every
// emulation, to a local and to a remote caller.
//
// Input: the display file, whose first byte chooses the emulation (bits 0-1)
// and a remote caller (bit 2); the caller's USERS.DAT record; the host's
// pause prompt (shown by %PA). Parts joined by the part separator.
//
// The interpreter must stop on any file, whatever numbers its codes hold,
// and keep its promises: the cursor stays on the screen, and nothing ends
// the program (the pause prompt gets its key from the sysop's keyboard).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/util/local_screen.h"
#include "door/terminal/program_end.h"
#include "door/terminal/terminal.h"
#include "tests/fixture/fake_clock.h"
#include "tests/fixture/fake_line.h"
#include "tests/fuzz/fuzz_support.h"

using ks::fuzz::Require;

namespace {

// The sysop presses Enter whenever the door asks.
class EnterKeyboard : public ks::LocalKeyboard {
 public:
  int ReadKey(int) override { return '\r'; }
  bool KeyWaiting() override { return true; }
  bool CanWait() const override { return true; }
};

void RequireCursorOnScreen(const ks::Terminal& terminal) {
  Require(terminal.CursorColumn() >= 1 && terminal.CursorColumn() <= ks::kScreenColumns);
  Require(terminal.CursorRow() >= 1 && terminal.CursorRow() <= ks::kScreenRows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = ks::fuzz::Parts(ks::fuzz::InputBytes(data, size), 3);
  const std::string_view file = parts[0];
  const uint8_t options = ks::fuzz::ByteAt(file, 0);
  const ks::HostUserRec user(ks::GenerationA(), parts[1]);
  ks::HostTexts texts;
  texts.pause = std::string(parts[2].substr(0, 255));
  const ks::HostConfigRec config{ks::GenerationA()};
  ks::fuzz::Scratch& scratch = ks::fuzz::Scratch::Get();
  scratch.Write("SHOW.ANS", file);

  ks::fixture::FakeClock clock;
  ks::LocalScreen screen;
  EnterKeyboard keyboard;
  ks::Terminal terminal(screen, clock, &keyboard);
  ks::TerminalState& state = terminal.state();
  state.Emulation = static_cast<ks::TerminalEmulation>(std::min(options & 3, 2));
  const bool remote = (options & 4) != 0;
  state.ComPort = remote ? 1 : 0;
  state.LineSpeed = remote ? 38400 : 0;
  state.NodeNumber = 1;
  state.SecondsLeft = 1 << 30;  // %DE waits a second each: never the time limit
  terminal.SetRecords({&user, &config, &texts, nullptr, nullptr, &scratch.drives()});
  terminal.SetRandomSource([](int) { return 0; });
  Require(terminal.OpenLine(remote ? std::make_unique<ks::fixture::FakeLine>(&clock) : nullptr,
                            (options & 8) != 0 ? 25 : 0));

  try {
    terminal.ShowFile(scratch.Path("SHOW.ANS"), false);
    RequireCursorOnScreen(terminal);
    // The same bytes as the texts of the door's own prompts: lines of at
    // most 255 characters.
    std::string_view rest = file;
    while (!rest.empty()) {
      size_t end = std::min(rest.find('\n'), std::min(rest.size(), size_t{255}));
      const std::string_view line = rest.substr(0, end);
      rest.remove_prefix(std::min(rest.size(), end + 1));
      terminal.WriteMci(line);
      RequireCursorOnScreen(terminal);
      terminal.WritePiped(line);
      RequireCursorOnScreen(terminal);
    }
  } catch (const ks::ProgramEnd&) {
    Require(false);
  }
  return 0;
}
