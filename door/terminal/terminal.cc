/*
 * Keeps the local screen and the caller's line in step: an output call acts on the screen first,
 * then passes bytes to SendRemote, which gathers them in an open batch or writes them to the line.
 * The state's LineSpeed and Emulation must be set before OpenLine, since it decides from LineSpeed
 * whether a line is needed. A failed write leads through CarrierGone to LostCarrierEnd and
 * EndDoor, so an output call may not return.
 */
#include "door/terminal/terminal.h"

#include <algorithm>
#include <random>
#include <utility>

#include "door/terminal/info_codes.h"
#include "door/terminal/program_end.h"

namespace ks {

namespace {

constexpr int kMaxErase = 255;

std::string LineEnds(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "\r\n";
  return text;
}

}  // namespace

Terminal::Terminal(LocalScreen& screen, platform::Clock& clock, LocalKeyboard* keyboard)
    : screen_(screen), clock_(clock), keyboard_(keyboard) {
  SetRandomSource(nullptr);
  time_mark_ms_ = idle_mark_ms_ = clock_.MonotonicMs();
}

Terminal::~Terminal() = default;

void Terminal::SetRandomSource(std::function<int(int bound)> source) {
  if (source) {
    random_ = std::move(source);
    return;
  }
  // std::function needs a copyable callable, and the shared pointer lets copies of it advance one
  // engine instead of repeating its draws.
  auto engine = std::make_shared<std::mt19937>(std::random_device{}());
  random_ = [engine](int bound) {
    // A bound of 1 or less gives 0, because the distribution needs a range whose upper end is not
    // below its lower end.
    return bound <= 1 ? 0 : std::uniform_int_distribution<int>(0, bound - 1)(*engine);
  };
}

void Terminal::SetCallerNames(std::string name, std::string real_name) {
  caller_name_ = std::move(name);
  real_name_ = std::move(real_name);
  UpdateStatusLine();
}

void Terminal::ApplyDoorSys(const DoorSys& door_sys) {
  state_.ComPort = door_sys.com_port;
  // Port 0 forces speed 0, whatever speed DOOR.SYS names, because the rest of the class tells a
  // local caller by LineSpeed.
  state_.LineSpeed = door_sys.com_port == 0 ? 0 : door_sys.line_speed;
  state_.NodeNumber = door_sys.node_number;
  state_.SecondsLeft = door_sys.seconds_left;
  state_.Emulation = door_sys.ansi ? TerminalEmulation::kAnsi : TerminalEmulation::kNone;
}

bool Terminal::OpenLine(std::unique_ptr<platform::Line> line, int status_row) {
  // Refuses before anything is changed, so OpenLine can be called again.
  if (state_.LineSpeed != 0 && !line) return false;
  line_ = state_.LineSpeed != 0 ? std::move(line) : nullptr;
  state_.LineAlive = true;
  opened_ = true;
  time_mark_ms_ = idle_mark_ms_ = clock_.MonotonicMs();
  if (status_row > 0) {
    ShowStatusLine(status_row);
  } else {
    HideStatusLine();
  }
  return true;
}

// --- Output ---

void Terminal::WriteLocal(std::string_view text) {
  // With the remote line up, the bell is taken out of the local copy only; SendRemote still gets
  // it.
  if (!LineUp() || text.find('\a') == std::string_view::npos) {
    screen_.Write(text);
    return;
  }
  std::string quiet(text);
  std::erase(quiet, '\a');
  screen_.Write(quiet);
}

void Terminal::SendRemote(std::string_view bytes) {
  if (!LineUp() || bytes.empty()) return;
  if (batch_ != nullptr) {
    batch_->append(bytes);
    return;
  }
  if (!line_->Write(bytes)) CarrierGone();
}

// Clears batch_ before sending, or SendRemote would gather the bytes again. The string is emptied
// before the write too, so the same bytes cannot go out twice. The returned pointer is for
// ResumeBatch, null when no batch was open.
std::string* Terminal::SuspendBatch() {
  std::string* batch = std::exchange(batch_, nullptr);
  if (batch != nullptr && !batch->empty()) SendRemote(std::exchange(*batch, std::string()));
  return batch;
}

// A batch opened inside another leaves batch_ alone, so its bytes join the outer one in order and
// its own Send does nothing.
Terminal::RemoteBatch::RemoteBatch(Terminal& terminal)
    : terminal_(terminal), outer_(terminal.batch_ != nullptr) {
  if (!outer_) terminal_.batch_ = &bytes_;
}

Terminal::RemoteBatch::~RemoteBatch() {
  if (!outer_ && terminal_.batch_ == &bytes_) terminal_.batch_ = nullptr;
}

void Terminal::RemoteBatch::Send() {
  if (outer_ || terminal_.batch_ != &bytes_) return;
  // Must come before SendRemote, which would otherwise append bytes_ to itself and write nothing.
  terminal_.batch_ = nullptr;
  terminal_.SendRemote(bytes_);
  bytes_.clear();
}

void Terminal::WriteText(std::string_view text) {
  if (!opened_) return;
  WriteLocal(text);
  SendRemote(text);
}

void Terminal::WriteLines(std::string_view text, int line_ends) {
  WriteText(std::string(text) + LineEnds(line_ends));
}

void Terminal::WriteRemote(std::string_view text, int line_ends) {
  if (!opened_) return;
  SendRemote(std::string(text) + LineEnds(line_ends));
}

void Terminal::WriteLocalOnly(std::string_view text) {
  if (opened_) WriteLocal(text);
}

void Terminal::EraseChars(int n) {
  // A negative count becomes 0 and sends nothing; 300 becomes 255.
  n = std::clamp(n, 0, kMaxErase);
  if (n == 0) return;
  size_t count = static_cast<size_t>(n);
  WriteText(std::string(count, '\b') + std::string(count, ' ') + std::string(count, '\b'));
}

// Unlike the cursor and colour calls, this one also acts for a plain caller.
void Terminal::ClearScreen() {
  if (!opened_) return;
  screen_.Clear();
  SendRemote(ClearScreenCode(state_.Emulation));
}

void Terminal::ClearToEol() {
  if (!opened_ || state_.Emulation == TerminalEmulation::kNone) return;
  screen_.ClearToEndOfLine();
  SendRemote(ClearToEolCode(state_.Emulation));
}

void Terminal::GotoXY(int column, int row) {
  if (!opened_ || state_.Emulation == TerminalEmulation::kNone) return;
  column = std::clamp(column, 1, kScreenColumns);
  row = std::clamp(row, 1, kScreenRows);
  screen_.GotoXY(column, row);
  SendRemote(GotoCode(state_.Emulation, column, row));
}

void Terminal::MoveCursor(int n, CursorDirection direction) {
  if (!opened_ || state_.Emulation == TerminalEmulation::kNone || n <= 0) return;
  // The local cursor stands for the caller's, so the room left is measured here. From column 78,
  // 10 steps right have room for 2, and only those 2 are sent.
  int column = screen_.column(), row = screen_.row();
  int room = 0;
  switch (direction) {
    case CursorDirection::kUp:
      room = row - 1;
      break;
    case CursorDirection::kDown:
      room = kScreenRows - row;
      break;
    case CursorDirection::kLeft:
      room = column - 1;
      break;
    case CursorDirection::kRight:
      room = kScreenColumns - column;
      break;
  }
  int steps = std::min(n, room);
  if (steps <= 0) return;
  switch (direction) {
    case CursorDirection::kUp:
      row -= steps;
      break;
    case CursorDirection::kDown:
      row += steps;
      break;
    case CursorDirection::kLeft:
      column -= steps;
      break;
    case CursorDirection::kRight:
      column += steps;
      break;
  }
  screen_.GotoXY(column, row);
  SendRemote(MoveCode(state_.Emulation, steps, direction));
}

void Terminal::SetColor(uint8_t attribute) {
  // Kept even when nothing is sent, so SetForeground and SetBackground build on the last colour
  // asked for.
  state_.CurrentColor = attribute;
  if (!opened_ || state_.Emulation == TerminalEmulation::kNone) return;
  screen_.SetAttribute(attribute);
  SendRemote(ColorCode(state_.Emulation, attribute));
}

void Terminal::SetForeground(int color) {
  // Keeps the high half: 0x9E with colour 12 gives 0x9C.
  SetColor(static_cast<uint8_t>((state_.CurrentColor & 0xF0) | (color & 0x0F)));
}

void Terminal::SetBackground(int color) {
  SetColor(static_cast<uint8_t>((state_.CurrentColor & 0x0F) | ((color & 0x0F) << 4)));
}

uint8_t Terminal::SchemeColor(int slot) const {
  if (!records_.scheme || slot < 0 || slot >= ColorSchemeRec::kSlots) return 0;
  return records_.scheme->Get(ColorSchemeRec::Attribute(slot));
}

// --- Session control ---

void Terminal::SetDtr(bool on) {
  if (line_) line_->SetDtr(on);
}

std::string Terminal::TimeLeftText() const { return ks::TimeLeftText(state_.SecondsLeft); }

void Terminal::SuspendIdle() { state_.IdleLimit = 0; }

void Terminal::ResumeIdle() {
  // A limit still in force is left as it is, and its idle count is not restarted.
  if (state_.IdleLimit != 0) return;
  int minutes = records_.setup ? records_.setup->Get(SetupRec::InactivityMinutes) : 0;
  state_.IdleLimit = static_cast<uint16_t>(minutes * 60);
  RestartIdle();
}

void Terminal::SetLocalWindow() {
  if (state_.StatusRow == 0) {
    screen_.SetWindow(1, kScreenRows);
    return;
  }
  // Keep the cursor's place when it is inside the new window; a cursor on
  // the status row goes to the row above it.
  int column = screen_.column(), row = screen_.row();
  if (state_.StatusRow == 1) {
    screen_.SetWindow(2, kScreenRows);
    screen_.GotoXY(column, std::max(row, 2));
  } else {
    // With the status line on row 25 the window is rows 1 to 24, and a cursor on row 25 moves to
    // 24.
    screen_.SetWindow(1, state_.StatusRow - 1);
    screen_.GotoXY(column, std::min(row, state_.StatusRow - 1));
  }
}

void Terminal::ShowStatusLine(int row) {
  state_.StatusRow = std::clamp(row, 1, kScreenRows);
  SetLocalWindow();
  // Forgets the last drawn cells; otherwise UpdateStatusLine could find them equal and leave the
  // new row undrawn.
  shown_status_ = {};
  UpdateStatusLine();
}

void Terminal::HideStatusLine() {
  // Needs the old StatusRow, so it comes before the reset; the window is widened after it.
  if (state_.StatusRow != 0) BlankStatusLine(screen_, state_.StatusRow);
  state_.StatusRow = 0;
  shown_status_ = {};
  SetLocalWindow();
}

void Terminal::UpdateStatusLine() {
  if (state_.StatusRow == 0) return;
  StatusLineCells cells = FormatStatusLine(
      {state_.NodeNumber, caller_name_, real_name_, state_.SecondsLeft, state_.IdleSeconds});
  if (cells == shown_status_) return;
  DrawStatusLine(screen_, state_.StatusRow, cells);
  shown_status_ = std::move(cells);
}

void Terminal::CarrierGone() {
  // Cleared first, so that output from the handler skips the dead line. The in_carrier_lost_ flag
  // keeps a second loss from calling the handler again.
  state_.LineAlive = false;
  if (!carrier_watch_ || in_carrier_lost_) return;
  in_carrier_lost_ = true;
  if (handlers_.CarrierLost) handlers_.CarrierLost();
  LostCarrierEnd();
}

void Terminal::EndDoor() {
  // Reached from LostCarrierEnd, LineAlive is already false, so there is no drain and no wait.
  if (LineUp()) {
    line_->Drain();
    clock_.SleepMs(500);
  }
  // The line is not used again; the object goes with the terminal.
  state_.LineAlive = false;
  HideStatusLine();
  screen_.SetAttribute(7);
  EndProgram(0);
}

void Terminal::LostCarrierEnd() {
  state_.LineAlive = false;
  screen_.SetAttribute(12);
  WriteLocalOnly("\r\n* Lost Carrier!\r\n");
  EndDoor();
}

}  // namespace ks
