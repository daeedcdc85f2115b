#include "common/host/access_rules.h"

#include <cstddef>
#include <vector>

#include "common/util/date_time.h"

namespace ks {

namespace {

// What a condition string is reduced over: truth values, the two operators
// that survive the reading, and everything else, which only keeps its
// neighbours apart.
enum class Token : uint8_t { kTrue, kFalse, kOr, kOpen, kClose, kInert };

bool IsTruth(Token token) { return token == Token::kTrue || token == Token::kFalse; }
Token TruthToken(bool value) { return value ? Token::kTrue : Token::kFalse; }

bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The letters that take exactly the next character as their argument.
bool TakesOneCharacter(char letter) {
  return std::string_view("CEFGIJMNORVZ").find(letter) != std::string_view::npos;
}

// A run of decimal digits as the host holds it: the low 16 bits, signed.
int Number(std::string_view digits) {
  uint32_t value = 0;
  for (char c : digits) value = (value * 10 + static_cast<uint32_t>(c - '0')) & 0xFFFF;
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

bool Bit(uint8_t byte, uint8_t mask) { return (byte & mask) != 0; }

// Flags byte +1.
constexpr uint8_t kVt100 = 0x04;
constexpr uint8_t kAvatar = 0x10;
constexpr uint8_t kNovice = 0x40;
constexpr uint8_t kAnsi = 0x80;
// Flags byte +2: exempt from the post/call ratio.
constexpr uint8_t kNoPostRatio = 0x20;

bool TerminalIs(const AccessFacts& facts, char kind) {
  const uint8_t terminal = facts.flags[1];
  switch (kind) {
    case 'A':
      return Bit(terminal, kAnsi);
    case 'V':
      return Bit(terminal, kAvatar);
    case '1':
      return Bit(terminal, kVt100);
    case 'R':
      return facts.rip;
    case 'N':
      return !Bit(terminal, kAnsi | kAvatar | kVt100);
    default:
      return false;
  }
}

// The restriction letters in the order of their bits in Flags: byte +0 bits
// 0-7, byte +1 bits 0-1, byte +2 bits 4-7.
bool RestrictionSet(const AccessFacts& facts, char letter) {
  constexpr std::string_view kFirstByte = "LCVUA*PE";
  constexpr std::string_view kSecondByte = "KM";
  constexpr std::string_view kThirdByte = "1234";
  if (size_t at = kFirstByte.find(letter); at != std::string_view::npos) {
    return Bit(facts.flags[0], static_cast<uint8_t>(1 << at));
  }
  if (size_t at = kSecondByte.find(letter); at != std::string_view::npos) {
    return Bit(facts.flags[1], static_cast<uint8_t>(1 << at));
  }
  if (size_t at = kThirdByte.find(letter); at != std::string_view::npos) {
    return Bit(facts.flags[2], static_cast<uint8_t>(0x10 << at));
  }
  return false;
}

bool AccessLetterSet(const AccessFacts& facts, char letter) {
  if (letter < '@' || letter > 'Z') return false;
  const int code = letter;
  return Bit(facts.ar_flags[code / 8 - 8], static_cast<uint8_t>(1 << (code % 8)));
}

bool OldEnough(const AccessFacts& facts, int years) {
  if (!facts.birth_date) return false;
  const CivilDay& birth = *facts.birth_date;
  const platform::LocalTime& now = facts.now;
  int64_t age = int64_t{now.year} - birth.year;
  if (now.month < birth.month || (now.month == birth.month && now.day < birth.day)) --age;
  return age >= years;
}

// The host's post/call ratio test: the ratio r is posts per call x100, and
// it is only applied once logons > 100 / r. Exact in integers.
bool PostCallRatioMet(const AccessFacts& facts) {
  if (Bit(facts.flags[2], kNoPostRatio)) return true;
  const __int128 ratio = facts.post_call_ratio;
  const __int128 logons = facts.logon_count;
  if (ratio <= 0 || logons * ratio <= 100) return true;
  return __int128{facts.post_count} * 100 >= ratio * logons;
}

// "Expires within n days, or has expired", in whole days since 1970.
bool ExpiresWithin(const AccessFacts& facts, int days) {
  if (facts.expiration <= 0) return false;
  const platform::LocalTime& now = facts.now;
  const int64_t today = DaysSince1970(now.year, now.month, now.day);
  return facts.expiration / 86400 - today <= days;
}

// One evaluation of a condition string and the conference conditions it
// reaches.
class Evaluator {
 public:
  Evaluator(const AccessFacts& facts, AccessNotes* notes) : facts_(facts), notes_(notes) {}

  bool Evaluate(std::string_view condition, int depth) {
    std::string text(condition);
    for (char& c : text) c = UpperCase(c);

    // The tokens of the open groups, outermost first; `starts` holds where
    // each group's tokens begin (the whole string is the outermost group).
    std::vector<Token> tokens;
    std::vector<size_t> starts{0};
    tokens.reserve(text.size());
    bool buried_false = false;
    bool bang_before = false;  // the last token is a "!" read as an inert character
    for (size_t at = 0; at < text.size();) {
      const char c = text[at];
      if (IsLetter(c) && at + 1 < text.size()) {
        const bool negated = bang_before;
        if (negated) tokens.pop_back();
        size_t end = at + 1;
        if (TakesOneCharacter(c)) {
          ++end;
          if (c == 'N') {
            while (end < text.size() && IsDigit(text[end])) ++end;
          }
        } else {
          while (end < text.size() && IsDigit(text[end])) ++end;
        }
        const std::string_view argument = std::string_view(text).substr(at + 1, end - at - 1);
        tokens.push_back(TruthToken(Condition(c, argument, depth) != negated));
        bang_before = false;
        at = end;
        continue;
      }
      bang_before = c == '!';
      ++at;
      switch (c) {
        case '&':
          break;
        case '^':
          tokens.push_back(Token::kTrue);
          break;
        case '%':
          tokens.push_back(Token::kFalse);
          break;
        case '|':
          tokens.push_back(Token::kOr);
          break;
        case '(':
          starts.push_back(tokens.size());
          break;
        case ')':
          if (starts.size() > 1) {
            CloseGroup(tokens, starts.back(), &buried_false);
            starts.pop_back();
          } else {
            tokens.push_back(Token::kInert);
          }
          break;
        default:
          tokens.push_back(Token::kInert);
          break;
      }
    }
    // Groups still open close at the end, and then the whole string.
    while (!starts.empty()) {
      CloseGroup(tokens, starts.back(), &buried_false);
      starts.pop_back();
    }
    if (buried_false) return false;
    for (Token token : tokens) {
      if (token == Token::kFalse) return false;
    }
    return true;
  }

 private:
  // Reduces the group whose tokens are those of `tokens` from `start` on, in
  // place. The result keeps only its first and last tokens and one inert
  // token for whatever lies between them: nothing between can ever again be
  // next to a "|" or another truth value, so only a false value there still
  // matters, and it goes to `buried_false`.
  void CloseGroup(std::vector<Token>& tokens, size_t start, bool* buried_false) {
    group_.clear();
    // Each "|", left to right, takes the truth values on both sides, or goes.
    for (size_t at = start; at < tokens.size(); ++at) {
      const Token token = tokens[at];
      if (token != Token::kOr) {
        group_.push_back(token);
      } else if (!group_.empty() && IsTruth(group_.back()) && at + 1 < tokens.size() &&
                 IsTruth(tokens[at + 1])) {
        ++at;
        group_.back() = TruthToken(group_.back() == Token::kTrue || tokens[at] == Token::kTrue);
      }
    }
    // Each run of truth values becomes their AND.
    tokens.resize(start);
    for (Token token : group_) {
      if (IsTruth(token) && tokens.size() > start && IsTruth(tokens.back())) {
        if (token == Token::kFalse) tokens.back() = Token::kFalse;
      } else {
        tokens.push_back(token);
      }
    }
    if (tokens.size() - start > 3) {
      for (size_t at = start + 1; at + 1 < tokens.size(); ++at) {
        if (tokens[at] == Token::kFalse) *buried_false = true;
      }
      const Token last = tokens.back();
      tokens.resize(start + 1);
      tokens.push_back(Token::kInert);
      tokens.push_back(last);
    }
  }

  bool Condition(char letter, std::string_view argument, int depth) {
    const AccessFacts& facts = facts_;
    const char x = argument.empty() ? '\0' : argument.front();
    switch (letter) {
      case 'C':
        return InConference(x, depth);
      case 'E':
        return TerminalIs(facts, x);
      case 'F':
        return AccessLetterSet(facts, x);
      case 'G':
        return facts.sex == x;
      case 'I':
      case 'M':
      case 'O':
      case 'Q':
        Note(letter);
        return letter == 'M';
      case 'J':
        return Bit(facts.flags[1], kNovice);
      case 'N':
        return facts.node == (IsDigit(x) ? Number(argument) : 0);
      case 'R':
        return RestrictionSet(facts, x);
      case 'V':
        return facts.validated;
      case 'W':
        return IsDigit(x) && facts.now.weekday == x - '0';
      case 'Z':
        return PostCallRatioMet(facts);
      default:
        break;
    }
    const int n = Number(argument);
    switch (letter) {
      case 'A':
        return OldEnough(facts, n);
      case 'B':
        return facts.connect_bps == 0 || (n > 0 && facts.connect_bps >= int64_t{n} * 100);
      case 'D':
        return facts.download_security >= n;
      case 'H':
        return facts.now.hour == n;
      case 'K':
        return facts.last_message_area == n;
      case 'L':
        return facts.last_file_area == n;
      case 'P':
        return int64_t{facts.credit} - facts.debit >= n;
      case 'S':
        return facts.security_level >= n;
      case 'T':
        return facts.minutes_left >= n;
      case 'U':
        return facts.user_number == n;
      case 'X':
        return ExpiresWithin(facts, n);
      default:  // 'Y'
        return int64_t{facts.now.hour} * 60 + facts.now.minute >= n;
    }
  }

  bool InConference(char x, int depth) {
    if (facts_.current_conference) return *facts_.current_conference == x;
    if (depth >= kConferenceDepthLimit) return false;
    std::optional<bool>& known = known_[static_cast<unsigned char>(x)][depth];
    if (!known) {
      std::optional<std::string> condition;
      if (facts_.conference_condition) condition = facts_.conference_condition(x);
      known = condition && Evaluate(*condition, depth + 1);
    }
    return *known;
  }

  void Note(char letter) {
    if (notes_ && notes_->run_time_letters.find(letter) == std::string::npos) {
      notes_->run_time_letters.push_back(letter);
    }
  }

  const AccessFacts& facts_;
  AccessNotes* notes_;
  std::vector<Token> group_;  // a group's tokens while it is reduced
  // The value of each conference's condition at each depth, once worked out.
  std::array<std::array<std::optional<bool>, kConferenceDepthLimit>, 256> known_{};
};

}  // namespace

bool EvaluateAccess(const AccessFacts& facts, std::string_view condition, AccessNotes* notes) {
  return Evaluator(facts, notes).Evaluate(condition, 0);
}

}  // namespace ks
