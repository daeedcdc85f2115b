// The door's text writers: WritePiped (|NN colours) and WriteMci (|NN, ^N,
// %XX codes and form feeds).
#include "common/util/pipe_code.h"
#include "door/terminal/info_codes.h"
#include "door/terminal/terminal.h"

namespace ks {

namespace {

// A code needs a real digit after '^', so a lone "^" or "^x" stays ordinary text.
bool Digit(char c) { return c >= '0' && c <= '9'; }

// Collects the ordinary characters between codes, to write them at once.
class TextRun {
 public:
  // Keeps only a view of the text, so the characters must outlive the run.
  TextRun(Terminal& terminal, std::string_view text) : terminal_(terminal), text_(text) {}
  // Writes the characters from the run's start up to `end`.
  void Flush(size_t end) {
    if (end > start_) terminal_.WriteText(text_.substr(start_, end - start_));
    start_ = end;
  }
  // Moves the start past a code without writing it; otherwise the next Flush would send the code's
  // own characters as text.
  void SkipTo(size_t next) { start_ = next; }

 private:
  Terminal& terminal_;
  std::string_view text_;
  size_t start_ = 0;
};

}  // namespace

void Terminal::WritePiped(std::string_view text) {
  RemoteBatch batch(*this);
  TextRun run(*this, text);
  for (size_t i = 0; i < text.size();) {
    int n = PipeColorCode(text, i);
    if (n < 0) {
      ++i;
      continue;
    }
    run.Flush(i);
    if (n <= 15) {
      SetForeground(n);
    } else {
      // 16-23 are the backgrounds 0-7; 24-29 the values 8-13, whose top bit
      // is the attribute's blink bit.
      SetBackground(n - 16);
    }
    i += 3;
    run.SkipTo(i);
  }
  run.Flush(text.size());
  batch.Send();
}

void Terminal::WriteMci(std::string_view text) {
  RemoteBatch batch(*this);
  TextRun run(*this, text);
  for (size_t i = 0; i < text.size();) {
    size_t remaining = text.size() - i;
    char c = text[i];
    size_t consumed = 0;
    if (int n = PipeColorCode(text, i); n >= 0) {
      run.Flush(i);
      // Codes 24-29 match neither branch: they are taken out of the text and change no colour,
      // whereas WritePiped sets them.
      if (n <= 15) {
        SetForeground(n);
      } else if (n <= 23) {
        SetBackground(n - 16);
      }
      consumed = 3;
    } else if (c == '^' && remaining >= 2 && Digit(text[i + 1])) {
      run.Flush(i);
      SetColor(SchemeColor(text[i + 1] - '0'));
      consumed = 2;
    } else if (c == '%' && remaining >= 3) {
      // The plain text goes out first because WriteInfoCode writes its value directly. Any '%'
      // with two characters after it is treated as a code, so "100% done" loses "% d" and comes
      // out as "100one"; "50%" is too short and stays.
      run.Flush(i);
      consumed = WriteInfoCode(text.substr(i));
    } else if (c == '\f') {
      run.Flush(i);
      ClearScreen();
      consumed = 1;
    } else {
      ++i;
      continue;
    }
    i += consumed;
    run.SkipTo(i);
  }
  run.Flush(text.size());
  batch.Send();
}

// Returns how many characters the code took, counted from the '%', so that WriteMci can step over
// them. The sources are gathered afresh for each code, so a time code after a delay shows the time
// after it.
size_t Terminal::WriteInfoCode(std::string_view text) {
  InfoSources sources{records_.user, records_.config, state_.SecondsLeft, state_.NodeNumber,
                      clock_.Now()};
  InfoCode code = ReadInfoCode(text, sources);
  switch (code.action) {
    case InfoAction::kWrite:
      WriteText(code.value);
      break;
    case InfoAction::kDelay: {
      // Setting the batch aside lets the text before the delay reach the caller before the door
      // sleeps; afterwards the rest is gathered again.
      std::string* batch = SuspendBatch();
      clock_.SleepMs(1000);
      ResumeBatch(batch);
      break;
    }
    case InfoAction::kPause: {
      std::string* batch = SuspendBatch();
      // PauseKey calls WriteMci for its prompt, so this runs nested inside the outer text, and the
      // prompt must be out before the key is awaited.
      PauseKey();
      ResumeBatch(batch);
      break;
    }
    case InfoAction::kClear:
      ClearScreen();
      break;
    case InfoAction::kLineEnd:
      WriteLines("", 1);
      break;
  }
  return code.consumed;
}

}  // namespace ks
