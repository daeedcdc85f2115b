// The terminal layer: every character to and from the caller passes here.
//
// Output goes to the local screen always and, for a remote caller (LineSpeed
// not 0), to the caller's line; nothing is output before OpenLine. Colour,
// cursor and clear operations reach the caller as ANSI or AVATAR codes by
// his emulation (output.h); a plain caller gets no escape bytes, and his
// colours are not shown locally either. A bell sounds locally only while no
// remote line is open. Control bytes of texts never reach the sysop's
// terminal raw: the local screen draws them.
//
// Keys come from the sysop's keyboard and the line. GetKey waits for them
// (blocking, no busy loop), counts the caller's time down with the clock,
// warns at one minute left and at the approach of the inactivity limit, and
// ends the visit through the handlers: lost carrier, inactivity, and the
// time-limit end of its own. A line that fails while output is written is a
// lost carrier too; the door never sees an error from a write.
//
// The door's own writers take colour and information codes:
//   WritePiped  |00-|15 foreground, |16-|23 background, |24-|29 background
//               8-13, which is blink with background 0-5
//   WriteMci    |00-|23 as above (|24-|29 write nothing), ^0-^9 the caller's
//               colour scheme, %XX information codes (info_codes.h), a form
//               feed clears the screen
//   ShowFile    a display file with its ANSI and AVATAR interpreter
//               (display_file.h)
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/doorfiles/setup_rec.h"
#include "common/host/color_scheme_rec.h"
#include "common/host/host_config_rec.h"
#include "common/host/host_texts.h"
#include "common/host/host_user_rec.h"
#include "common/platform/clock.h"
#include "common/platform/dos_path.h"
#include "common/platform/line.h"
#include "common/util/local_screen.h"
#include "door/terminal/door_sys.h"
#include "door/terminal/local_keyboard.h"
#include "door/terminal/output.h"
#include "door/terminal/status_line.h"
#include "door/terminal/terminal_state.h"

namespace ks {

// The records the codes and prompts read. Any may be missing: texts then
// read as empty, the colour scheme's slots as 0, the inactivity minutes as 0.
struct TerminalRecords {
  const HostUserRec* user = nullptr;
  const HostConfigRec* config = nullptr;
  const HostTexts* texts = nullptr;            // the pause prompt
  const ColorSchemeRec* scheme = nullptr;      // ^0-^9
  const SetupRec* setup = nullptr;             // InactivityMinutes for ResumeIdle
  const platform::DriveMap* drives = nullptr;  // display file names
};

// The door's reactions, registered by the session.
struct TerminalHandlers {
  // The carrier is gone. Expected to end the program; when it returns (or
  // none is registered), the door ends through LostCarrierEnd.
  std::function<void()> CarrierLost;
  // Called with every local key; returns the key to take as input, or 0 when
  // it consumed it. An extended key arrives as 0; the handler reads its scan
  // code with ReadLocalKey. Without a handler a local key is input and an
  // extended key is dropped with its scan code.
  std::function<int(int key)> LocalKey;
  // The caller pressed no key for IdleLimit seconds. Expected to end the
  // program; when it returns, a new idle stretch begins. Without a handler
  // the door ends through EndDoor.
  std::function<void()> Inactivity;
};

// How line input echoes what is typed.
enum class InputEcho {
  kPlain,   // the typed characters, or EchoChar when it is set
  kMasked,  // EchoChar, or "*" when it is 0 (passwords)
};

class Terminal {
 public:
  // `keyboard` may be null: no local keys.
  Terminal(LocalScreen& screen, platform::Clock& clock, LocalKeyboard* keyboard = nullptr);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  TerminalState& state() { return state_; }
  const TerminalState& state() const { return state_; }
  TerminalHandlers& handlers() { return handlers_; }
  void SetRecords(const TerminalRecords& records) { records_ = records; }
  const TerminalRecords& records() const { return records_; }
  // The source of the display files' random draws: a whole number from 0 to
  // bound - 1.
  void SetRandomSource(std::function<int(int bound)> source);
  // The names the status line shows.
  void SetCallerNames(std::string name, std::string real_name);

  // --- DOOR.SYS and the line ---

  // Takes ComPort, LineSpeed, NodeNumber, SecondsLeft and the emulation
  // (ANSI for "GR", else none) from DOOR.SYS.
  void ApplyDoorSys(const DoorSys& door_sys);
  // Opens the session on `line` (none for a local caller) and shows the
  // status line on `status_row` (0: none). False when the caller is remote
  // (LineSpeed not 0) and no line was given: the driver did not answer.
  bool OpenLine(std::unique_ptr<platform::Line> line, int status_row);
  // The caller's line while it is open; null for a local caller.
  platform::Line* line() { return line_.get(); }
  bool remote() const { return state_.LineSpeed != 0 && line_ != nullptr; }

  // --- Output ---

  void WriteText(std::string_view text);
  // The text, then `line_ends` line ends (CR LF).
  void WriteLines(std::string_view text, int line_ends = 1);
  // As WriteLines, to the line only.
  void WriteRemote(std::string_view text, int line_ends = 0);
  // Text for the local screen only.
  void WriteLocalOnly(std::string_view text);
  // n backspaces, n blanks, n backspaces.
  void EraseChars(int n);
  void ClearScreen();
  void ClearToEol();
  // Column 1..80 and row 1..25; values outside are taken to the nearest edge.
  void GotoXY(int column, int row);
  // Moves up to n steps, stopping at the edge of the screen.
  void MoveCursor(int n, CursorDirection direction);
  void SetColor(uint8_t attribute);
  void SetForeground(int color);  // 0-15; the background and blink are kept
  // 0-7; values 8-15 land in the blink bit. The foreground is kept.
  void SetBackground(int color);
  // The local cursor (column 1..80, row 1..25), which mirrors the caller's.
  int CursorColumn() const { return screen_.column(); }
  int CursorRow() const { return screen_.row(); }
  // The attribute of the caller's colour scheme slot 0-9 (0 without one).
  uint8_t SchemeColor(int slot) const;

  // --- The door's writers ---

  void WritePiped(std::string_view text);
  void WriteMci(std::string_view text);
  // Acts on the information code at the start of `text` ("%" and at least two
  // characters); returns how many characters it consumed.
  size_t WriteInfoCode(std::string_view text);
  // Shows a display file: `name` as given when not `by_emulation`, else
  // name.AVT, .ANS or .ASC by the emulation, with its random variants
  // (display_file.h). A missing file shows nothing; one that cannot be read
  // is an unrecoverable failure.
  void ShowFile(std::string_view name, bool by_emulation);

  // --- Input ---

  // The next key from either side; never 0. Keeps the time and may end the
  // program through the time limit or a handler.
  char GetKey();
  bool KeyWaiting();
  void FlushInput();
  bool LocalKeyWaiting();
  // The next local key, or -1 when none is waiting.
  int ReadLocalKey();
  bool RemoteKeyWaiting();
  // Waits (at most `timeout_ms`) until a key may be waiting on either side,
  // giving the processor away meanwhile.
  void GiveTimeSlice(int timeout_ms = 100);

  // Edits a line of at most `max_length` (up to 80) characters from
  // PresetInput, taking the keys in AllowedChars and backspace, tab, Enter,
  // control-X (erase all) and control-Y (erase a word). Ends at Enter or when
  // the line drops.
  std::string InputLine(int max_length, bool upper_case, InputEcho echo = InputEcho::kPlain);
  // With hotkeys a key in AllowedChars (upper-cased, not echoed) and a line
  // end; without, the first character of a one-character input, or 0.
  char GetMenuKey(bool hotkeys);
  // The question and "? " in `question_color`, then the default ("Y" or "N")
  // as "Yes" or "No" in `answer_color`; one of Enter, Y and N decides. No
  // line end is written.
  char AskYesNo(std::string_view question, char default_answer, uint8_t question_color,
                uint8_t answer_color);
  // The pause prompt (PauseText), blanked after a key.
  void PauseKey();

  // --- Session control ---

  void SetDtr(bool on);
  // SecondsLeft as [-]HH:MM:SS.
  std::string TimeLeftText() const;
  // Switch the inactivity limit off around long work and back on
  // (InactivityMinutes x 60); resuming starts a new idle stretch from now.
  void SuspendIdle();
  void ResumeIdle();
  // Whether a lost carrier calls the handler: off while the door hangs up
  // on purpose.
  void SetCarrierWatch(bool on) { carrier_watch_ = on; }
  // The status line on `row` (1..25), or hidden (StatusRow 0) while a
  // display file or an external program has the whole screen.
  void ShowStatusLine(int row);
  void HideStatusLine();
  // Lets the line's output drain and releases the line (remote callers,
  // 500 ms between; nothing is sent or read after), blanks the status line, local colour 7, and
  // ends the program with exit code 0.
  [[noreturn]] void EndDoor();
  // In light red, locally, "\r\n* Lost Carrier!" and a line end; the line is
  // marked dead; EndDoor.
  [[noreturn]] void LostCarrierEnd();
  // For long work that reads no key (a toss between its replies): counts the
  // time passed as GetKey does and watches the carrier, whose loss ends the
  // visit through the handler as anywhere else. True while the caller has
  // time left; when he has none, the work ends its step and then calls
  // TimeLimitEnd.
  bool KeepTimeAndCarrier();
  // GetKey's end at the time limit: in light red the TimeLeftText and
  // "\r\n* Daily time limit has been exceeded!", each with a line end;
  // EndDoor.
  [[noreturn]] void TimeLimitEnd();

 private:
  // Gathers what one text writer (WritePiped, WriteMci) sends to the
  // caller, so that a text and its colour changes go out in one write to
  // the line instead of one each. Send writes what was gathered; an
  // exception before it drops it (the line is gone, or the door ends).
  class RemoteBatch {
   public:
    explicit RemoteBatch(Terminal& terminal);
    ~RemoteBatch();
    RemoteBatch(const RemoteBatch&) = delete;
    RemoteBatch& operator=(const RemoteBatch&) = delete;
    void Send();

   private:
    Terminal& terminal_;
    bool outer_;  // another batch was gathering already: it sends
    std::string bytes_;
  };

  void WriteLocal(std::string_view text);
  void SendRemote(std::string_view bytes);
  // Sends what the open batch gathered so far and lets output go straight
  // to the line until ResumeBatch: a wait for a key or a delay in the
  // middle of a text shows everything before it, the prompt included.
  std::string* SuspendBatch();
  void ResumeBatch(std::string* batch) { batch_ = batch; }
  bool LineUp() const { return remote() && state_.LineAlive; }
  void CarrierGone();
  void SetLocalWindow();
  void UpdateStatusLine();
  int ReadRemoteKey();
  // GetKey's loop; with `until_line_drops`, 0 once a remote caller's line is
  // dead.
  int NextKey(bool until_line_drops);
  // GetKey's steps after the keys: time, idle, one-minute warning, carrier.
  void KeepTime();
  void RestartIdle();
  void WatchIdle();
  void WatchTime();
  void WatchCarrier();

  LocalScreen& screen_;
  platform::Clock& clock_;
  LocalKeyboard* keyboard_;
  std::unique_ptr<platform::Line> line_;
  TerminalState state_;
  TerminalHandlers handlers_;
  TerminalRecords records_;
  std::function<int(int)> random_;
  std::string caller_name_;
  std::string real_name_;

  bool opened_ = false;
  std::string* batch_ = nullptr;  // where SendRemote gathers, while a batch is open
  bool carrier_watch_ = true;
  bool in_carrier_lost_ = false;
  bool in_pause_ = false;
  // Time keeping: the moments (monotonic ms) up to which the time left and
  // the idle count have been counted.
  int64_t time_mark_ms_ = 0;
  int64_t idle_mark_ms_ = 0;
  bool idle_warned_ = false;
  bool minute_warned_ = false;
  // Keys read while waiting, for GetKey.
  std::deque<int> pending_local_;
  std::deque<int> pending_remote_;
  // The last GiveTimeSlice ran out its time in one wait on the descriptors
  // of every side it waits on, and none had input, an end of file or a
  // hang-up: asking the line and the keyboard again at once would only tell
  // the same, so the key wait goes straight back to waiting.
  bool devices_quiet_ = false;
  StatusLineCells shown_status_;
};

}  // namespace ks
