// Line input and the prompts: InputLine, GetMenuKey, AskYesNo, PauseKey.
#include <algorithm>

#include "common/util/text.h"
#include "door/terminal/terminal.h"

namespace ks {

namespace {

constexpr size_t kMaxInput = 80;
constexpr size_t kTabBlanks = 5;
constexpr char kBackspace = 8;
constexpr char kTab = 9;
constexpr char kEnter = 13;
constexpr char kEraseLine = 24;  // control-X
constexpr char kEraseWord = 25;  // control-Y

}  // namespace

// Edits one line until Enter or a zero key and returns what is there. A waiting preset becomes the
// start of the text without being echoed, and is cleared so that it serves one call. It is cut to
// 80 characters, not to the limit.
std::string Terminal::InputLine(int max_length, bool upper_case, InputEcho echo) {
  // A negative length becomes 0 and 200 becomes 80; clamping comes before the cast, which would
  // turn a negative number into a huge one.
  size_t limit = static_cast<size_t>(std::clamp(max_length, 0, static_cast<int>(kMaxInput)));
  std::string text = state_.PresetInput.substr(0, kMaxInput);
  state_.PresetInput.clear();
  auto echo_of = [&](size_t n, char typed) {
    // A set EchoChar wins over both echo modes.
    char shown = state_.EchoChar != 0 ? state_.EchoChar : echo == InputEcho::kMasked ? '*' : typed;
    return std::string(n, shown);
  };
  for (;;) {
    // A caller whose line dropped types no more.
    char key = static_cast<char>(NextKey(true));
    if (key == 0) break;
    if (upper_case) key = UpperChar(key);
    bool full = text.size() >= limit;
    // Editing keys pass even when the line is full or AllowedChars lacks them; otherwise a full
    // line could not be corrected or ended.
    bool editing = key == kBackspace || key == kEnter || key == kEraseLine || key == kEraseWord;
    bool accepted =
        editing || (!full && (key == kTab || state_.AllowedChars.find(key) != std::string::npos));
    if (!accepted) continue;
    if (key == kEnter) break;
    switch (key) {
      case kBackspace:
        if (!text.empty()) {
          text.pop_back();
          EraseChars(1);
        }
        break;
      case kTab: {
        // Tab is accepted only below the limit, so the subtraction cannot wrap.
        size_t blanks = std::min(kTabBlanks, limit - text.size());
        text.append(blanks, ' ');
        WriteText(echo_of(blanks, ' '));
        break;
      }
      case kEraseLine:
        EraseChars(static_cast<int>(text.size()));
        text.clear();
        break;
      case kEraseWord: {
        // For "ab cd" keep goes from 5 to 3, then to 2 with the blank, so three characters are
        // erased.
        size_t keep = text.size();
        while (keep > 0 && text[keep - 1] != ' ') --keep;
        if (keep > 0) --keep;  // and the blank before the word
        EraseChars(static_cast<int>(text.size() - keep));
        text.resize(keep);
        break;
      }
      default:
        text += key;
        WriteText(echo_of(1, key));
    }
  }
  return text;
}

// Without hotkeys an empty line gives 0. With them, keys are raised to upper case and dropped
// until one is in AllowedChars, so that set must hold capitals.
char Terminal::GetMenuKey(bool hotkeys) {
  if (!hotkeys) {
    std::string text = InputLine(1, true);
    return text.empty() ? 0 : text[0];
  }
  for (;;) {
    char key = UpperChar(GetKey());
    if (state_.AllowedChars.find(key) == std::string::npos) continue;
    WriteLines("", 1);
    return key;
  }
}

char Terminal::AskYesNo(std::string_view question, char default_answer, uint8_t question_color,
                        uint8_t answer_color) {
  char answer = UpperChar(default_answer) == 'Y' ? 'Y' : 'N';
  // Keys typed ahead must not answer a question the caller has not seen.
  FlushInput();
  SetColor(question_color);
  WriteText(std::string(question) + "? ");
  SetColor(answer_color);
  WriteText(answer == 'Y' ? "Yes" : "No");
  for (;;) {
    char key = UpperChar(GetKey());
    if (key != kEnter && key != 'Y' && key != 'N') continue;
    if (key != kEnter && key != answer) {
      // "No" is a letter shorter than "Yes", so a blank covers the 's' and the cursor steps back
      // onto it.
      WriteText(key == 'N' ? "\b\b\bNo \b" : "\b\bYes");
      answer = key;
    }
    return answer;
  }
}

void Terminal::PauseKey() {
  // A pause prompt whose text asks for a pause would never end.
  if (in_pause_) return;
  in_pause_ = true;
  // The destructor clears the flag even when an exception unwinds out of the key wait; otherwise
  // later pauses would be skipped.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{in_pause_};
  WriteLines("", 1);
  WriteMci(records_.texts ? records_.texts->pause : "");
  GetKey();
  // 79 blanks cover the prompt without touching column 80, where the cursor could wrap to the next
  // line.
  WriteText("\r" + std::string(79, ' '));
  SetColor(7);
  WriteLines("", 1);
}

}  // namespace ks
