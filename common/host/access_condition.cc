#include "common/host/access_condition.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "common/host/conference_rec.h"
#include "common/util/date_time.h"
#include "common/util/failure.h"
#include "common/util/record_file.h"

namespace ks {

namespace {

constexpr std::string_view kOneCharacterLetters = "CEFGJMORVZ";

bool IsOperator(char c) { return c == '&' || c == '|' || c == '!'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool TakesOneCharacter(char c) { return kOneCharacterLetters.find(c) != std::string_view::npos; }

// Upper case (a-z only) with every blank deleted.
std::string Normalize(std::string_view condition) {
  std::string text;
  text.reserve(condition.size());
  for (char c : condition) {
    if (c == ' ') continue;
    text.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return text;
}

// One term taken from the front of the remaining text.
struct Term {
  char op = '&';
  bool is_group = false;
  std::string_view body;  // the group's text, or the condition
  size_t length = 0;      // characters it takes from the text; never 0
};

Term NextTerm(std::string_view text) {
  Term term;
  size_t start = 0;
  if (IsOperator(text.front())) {
    term.op = text.front();
    start = 1;
  }
  std::string_view rest = text.substr(start);
  if (!rest.empty() && rest.front() == '(') {
    term.is_group = true;
    size_t close = rest.find(')');
    if (close == std::string_view::npos) {
      // No ")": all of the text, the group without its last character.
      term.body = rest.size() >= 2 ? rest.substr(1, rest.size() - 2) : std::string_view();
      term.length = text.size();
    } else {
      term.body = rest.substr(1, close - 1);
      term.length = start + close + 1;
    }
    return term;
  }
  size_t length = 0;
  if (!rest.empty()) {
    length = 1;
    if (TakesOneCharacter(rest.front())) {
      length = rest.size() >= 2 ? 2 : 1;
    } else {
      while (length < rest.size() && IsDigit(rest[length])) ++length;
    }
  }
  term.body = rest.substr(0, length);
  term.length = start + length;
  return term;
}

// The digits of a condition as a 16-bit signed number; none when empty or
// out of range.
std::optional<int> ParseNumber(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  int value = 0;
  for (char c : digits) {
    value = value * 10 + (c - '0');
    if (value > 32767) return std::nullopt;
  }
  return value;
}

// The age in completed years from BirthDate "MM/DD/YY"; none when its digits
// cannot be read.
std::optional<int> Age(const HostUserRec& user, const platform::LocalTime& now) {
  const std::optional<CivilDay> birth = user.BirthDate(now.year);
  if (!birth) return std::nullopt;
  int age = now.year - birth->year;
  if (now.month < birth->month || (now.month == birth->month && now.day < birth->day)) --age;
  return age;
}

bool FlagSet(const HostUserRec& user, HostUserRec::Field<ByteField> byte, uint8_t mask) {
  return (user.Get(byte) & mask) != 0;
}

bool AccessLetterSet(const HostUserRec& user, char letter) {
  if (letter < 'A' || letter > 'Z') return false;
  const int code = static_cast<unsigned char>(letter);
  return FlagSet(user, HostUserRec::ArFlagsByte(code / 8 - 8),
                 static_cast<uint8_t>(1 << (code % 8)));
}

bool RestrictionSet(const HostUserRec& user, char letter) {
  for (const RestrictionFlag& flag : kRestrictionFlags) {
    if (flag.letter == letter)
      return FlagSet(user, HostUserRec::FlagsByte(flag.flags_byte), flag.mask);
  }
  return false;
}

bool TerminalIs(const HostUserRec& user, char kind) {
  switch (kind) {
    case 'A':
      return FlagSet(user, HostUserRec::Flags2, HostUserRec::kAnsi);
    case 'V':
      return FlagSet(user, HostUserRec::Flags2, HostUserRec::kAvatar);
    case 'N':
      return FlagSet(user, HostUserRec::Flags2, HostUserRec::kVt100);
    default:
      return false;
  }
}

bool PostCallRatioMet(const HostUserRec& user, const HostConfigRec& config) {
  const int64_t required =
      config.Get(HostConfigRec::PostCallRatio(user.Get(HostUserRec::SecurityLevel)));
  const int64_t logons = user.Get(HostUserRec::LogonCount);
  const int64_t posts = user.Get(HostUserRec::PostCount);
  if (logons == 0) return required <= 0;
  // posts / logons >= required / 100, exactly.
  return posts * 100 >= required * logons;
}

// One evaluation of a condition string with the conferences it reaches.
class Evaluator {
 public:
  explicit Evaluator(const AccessContext& context) : context_(context) {}

  bool Check(std::string_view condition, int depth) {
    const std::string text = Normalize(condition);
    if (text.find('^') != std::string::npos) return true;
    if (text.find('%') != std::string::npos) return false;
    return Terms(text, /*in_group=*/false, depth);
  }

 private:
  enum class ConferenceFile { kUnread, kMissing, kNoRecord, kLoaded };

  bool Terms(std::string_view text, bool in_group, int depth) {
    bool result = true;
    while (!text.empty()) {
      const Term term = NextTerm(text);
      bool value = true;
      if (!term.is_group) {
        value = Condition(term.body, depth);
      } else if (!in_group) {
        value = Terms(term.body, /*in_group=*/true, depth);
      }
      switch (term.op) {
        case '|':
          result = result || value;
          break;
        case '!':
          result = result && !value;
          break;
        default:
          result = result && value;
          break;
      }
      text.remove_prefix(term.length);
    }
    return result;
  }

  bool Condition(std::string_view condition, int depth) {
    if (condition.empty()) return true;
    const char letter = condition.front();
    const std::string_view argument = condition.substr(1);
    if (TakesOneCharacter(letter)) return OneCharacter(letter, argument, depth);
    const HostUserRec& user = context_.user;
    const platform::LocalTime& now = context_.now;
    std::optional<int> n;
    switch (letter) {
      case 'A':
      case 'D':
      case 'K':
      case 'L':
      case 'S':
      case 'T':
      case 'U':
      case 'X':
      case 'Y':
        n = ParseNumber(argument);
        if (!n) return false;
        break;
      default:
        return true;
    }
    switch (letter) {
      case 'A': {
        const std::optional<int> age = Age(user, now);
        return age && *age >= *n;
      }
      case 'D':
        return user.Get(HostUserRec::DownloadSecurity) >= *n;
      case 'K':
        return user.Get(HostUserRec::ConditionK) == *n;
      case 'L':
        return user.Get(HostUserRec::ConditionL) == *n;
      case 'S':
        return user.Get(HostUserRec::SecurityLevel) >= (*n & 0xFF);
      case 'T':
        return user.Get(HostUserRec::TimeLeftToday) >= *n;
      case 'U':
        return context_.user_number == *n;
      case 'X': {
        const int32_t days = user.Get(HostUserRec::ConditionX) / 86400;
        return days - DaysSince1970(now.year, now.month, now.day) >= *n;
      }
      default:  // 'Y'
        return 60 * now.hour + now.minute >= *n;
    }
  }

  bool OneCharacter(char letter, std::string_view argument, int depth) {
    const HostUserRec& user = context_.user;
    if (argument.empty()) {
      return letter == 'M' || letter == 'O' || letter == 'V';
    }
    const char x = argument.front();
    switch (letter) {
      case 'C':
        return Conference(static_cast<unsigned char>(x), depth);
      case 'E':
        return TerminalIs(user, x);
      case 'F':
        return AccessLetterSet(user, x);
      case 'G':
        return user.Get(HostUserRec::Sex) == (x == 'F' ? 'F' : 'M');
      case 'J':
        return x != 'J' || FlagSet(user, HostUserRec::Flags2, HostUserRec::kNovice);
      case 'R':
        return RestrictionSet(user, x);
      case 'Z':
        return x != 'Z' || PostCallRatioMet(user, context_.config);
      default:  // M, O, V
        return true;
    }
  }

  bool Conference(unsigned char code, int depth) {
    if (!ConferenceRec::HasEntry(code)) return false;
    if (file_ == ConferenceFile::kUnread) ReadConferences();
    if (file_ == ConferenceFile::kMissing) return true;
    if (file_ == ConferenceFile::kNoRecord || depth >= kMaxConferenceDepth) return false;
    const size_t entry = code - ConferenceRec::kFirstCode;
    std::optional<bool>& known = known_[entry][depth];
    if (!known) {
      known = Check(conferences_.Get(ConferenceRec::AccessCondition(entry)), depth + 1);
    }
    return *known;
  }

  void ReadConferences() {
    RecordFile file(ConferenceRec::kSize);
    const std::string name = context_.config.Get(HostConfigRec::DataPath) + "CONFRENC.DAT";
    const int error = file.Open(context_.drives, name, platform::OpenMode::kRead);
    if (error == 2 || error == 3) {  // file or directory not found
      file_ = ConferenceFile::kMissing;
      return;
    }
    CheckDos(error);
    uint64_t count = 0;
    CheckDos(file.Count(&count));
    if (count == 0) {
      file_ = ConferenceFile::kNoRecord;
    } else {
      CheckDos(file.Read(0, &conferences_));
      file_ = ConferenceFile::kLoaded;
    }
    CheckDos(file.Close());
  }

  const AccessContext& context_;
  ConferenceFile file_ = ConferenceFile::kUnread;
  ConferenceRec conferences_;
  // The value of each conference's condition at each depth, once worked out.
  std::array<std::array<std::optional<bool>, kMaxConferenceDepth>, ConferenceRec::kEntries> known_;
};

}  // namespace

bool CheckAccess(const AccessContext& context, std::string_view condition) {
  return Evaluator(context).Check(condition, 0);
}

}  // namespace ks
