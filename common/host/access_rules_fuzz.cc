// Feeds arbitrary access condition strings to EvaluateAccess, with the
// caller's facts and the conferences' conditions taken from the input too.
//
// Input: the condition, the facts (one byte or more per field, in the order
// read below; missing bytes are 0) and the conferences, one a line (its key
// character, then its condition), joined by the part separator.
//
// The evaluation must stop on any string, conferences that need each other
// included, and keep its promises: the same answer every time, blind to the
// case of letters, only run-time letters noted, each once, and the answer of
// the plain way of reducing the string: every condition replaced by its truth
// value on its own, then each innermost group rewritten until none is left.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "common/host/access_rules.h"
#include "tests/fuzz/fuzz_support.h"

using ks::fuzz::ByteAt;
using ks::fuzz::Require;

namespace {

int32_t Int32At(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= uint32_t{ByteAt(bytes, at + i)} << (8 * i);
  return static_cast<int32_t>(value);
}

ks::AccessFacts FactsOf(std::string_view bytes) {
  ks::AccessFacts facts;
  facts.security_level = ByteAt(bytes, 0);
  facts.download_security = ByteAt(bytes, 1);
  facts.flags = {ByteAt(bytes, 2), ByteAt(bytes, 3), ByteAt(bytes, 4)};
  facts.rip = (ByteAt(bytes, 5) & 1) != 0;
  facts.ar_flags = {ByteAt(bytes, 6), ByteAt(bytes, 7), ByteAt(bytes, 8), ByteAt(bytes, 9)};
  facts.sex = static_cast<char>(ByteAt(bytes, 10));
  if ((ByteAt(bytes, 11) & 1) == 0) {
    facts.birth_date =
        ks::CivilDay{1900 + ByteAt(bytes, 12), ByteAt(bytes, 13) % 13, ByteAt(bytes, 14) % 32};
  }
  facts.credit = Int32At(bytes, 15);
  facts.debit = Int32At(bytes, 19);
  facts.expiration = Int32At(bytes, 23);
  if ((ByteAt(bytes, 27) & 1) == 0) facts.current_conference = static_cast<char>(ByteAt(bytes, 28));
  facts.connect_bps = int64_t{ByteAt(bytes, 29)} * 1200;
  facts.node = ByteAt(bytes, 30);
  facts.minutes_left = ByteAt(bytes, 31);
  facts.user_number = ByteAt(bytes, 32) | ByteAt(bytes, 33) << 8;
  facts.validated = (ByteAt(bytes, 34) & 1) != 0;
  facts.now.year = 1990 + ByteAt(bytes, 35);
  facts.now.month = 1 + ByteAt(bytes, 36) % 12;
  facts.now.day = 1 + ByteAt(bytes, 37) % 28;
  facts.now.hour = ByteAt(bytes, 38) % 24;
  facts.now.minute = ByteAt(bytes, 39) % 60;
  facts.now.weekday = ByteAt(bytes, 40) % 7;
  facts.post_call_ratio = Int32At(bytes, 41);
  facts.post_count = Int32At(bytes, 45);
  facts.logon_count = Int32At(bytes, 49);
  facts.last_message_area = ByteAt(bytes, 53);
  facts.last_file_area = ByteAt(bytes, 54);
  return facts;
}

bool IsTruth(char c) { return c == '^' || c == '%'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The plain way: the string rewritten step by step.
bool ReducedPlainly(const ks::AccessFacts& facts, std::string_view condition) {
  std::string text(condition);
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // Conditions become "^" or "%", "&" goes, every other character that is
  // not an operator becomes ".".
  std::string s;
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    if (c >= 'A' && c <= 'Z' && at + 1 < text.size()) {
      const bool negated = at > 0 && text[at - 1] == '!' && !s.empty() && s.back() == '.';
      if (negated) s.pop_back();
      size_t end = at + 1;
      if (std::string_view("CEFGIJMNORVZ").find(c) != std::string_view::npos) {
        ++end;
        while (c == 'N' && end < text.size() && IsDigit(text[end])) ++end;
      } else {
        while (end < text.size() && IsDigit(text[end])) ++end;
      }
      // On its own, followed by a blank so that its letter is never last.
      const std::string alone = text.substr(at, end - at) + " ";
      s += ks::EvaluateAccess(facts, alone) != negated ? '^' : '%';
      at = end;
      continue;
    }
    ++at;
    if (c == '&') continue;
    s += std::string_view("^%|()").find(c) != std::string_view::npos ? c : '.';
  }
  // A ")" without "(" is inert; a "(" without ")" closes at the end.
  size_t open = 0;
  for (char& c : s) {
    if (c == '(') ++open;
    if (c == ')') {
      if (open == 0) {
        c = '.';
      } else {
        --open;
      }
    }
  }
  s = "(" + s + std::string(open, ')') + ")";
  for (size_t close; (close = s.find(')')) != std::string::npos;) {
    const size_t start = s.rfind('(', close);
    std::string group = s.substr(start + 1, close - start - 1);
    for (size_t bar; (bar = group.find('|')) != std::string::npos;) {
      if (bar > 0 && bar + 1 < group.size() && IsTruth(group[bar - 1]) && IsTruth(group[bar + 1])) {
        group.replace(bar - 1, 3, group[bar - 1] == '^' || group[bar + 1] == '^' ? "^" : "%");
      } else {
        group.erase(bar, 1);
      }
    }
    for (size_t at = 0; at + 1 < group.size();) {
      if (IsTruth(group[at]) && IsTruth(group[at + 1])) {
        group.replace(at, 2, group[at] == '^' && group[at + 1] == '^' ? "^" : "%");
      } else {
        ++at;
      }
    }
    s.replace(start, close - start + 1, group);
  }
  return s.find('%') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = ks::fuzz::Parts(ks::fuzz::InputBytes(data, size), 3);
  const std::string_view condition = parts[0];
  ks::AccessFacts facts = FactsOf(parts[1]);
  std::map<char, std::string> conferences;
  for (std::string_view lines = parts[2]; !lines.empty();) {
    const size_t end = std::min(lines.find('\n'), lines.size());
    const std::string_view line = lines.substr(0, end);
    if (!line.empty()) conferences[line.front()] = std::string(line.substr(1));
    lines.remove_prefix(std::min(end + 1, lines.size()));
  }
  facts.conference_condition = [&conferences](char x) -> std::optional<std::string> {
    const auto found = conferences.find(x);
    if (found == conferences.end()) return std::nullopt;
    return found->second;
  };

  ks::AccessNotes notes;
  const bool passes = ks::EvaluateAccess(facts, condition, &notes);
  Require(ks::EvaluateAccess(facts, condition) == passes);
  for (size_t i = 0; i < notes.run_time_letters.size(); ++i) {
    const char letter = notes.run_time_letters[i];
    Require(std::string_view("IMOQ").find(letter) != std::string_view::npos);
    Require(notes.run_time_letters.find(letter, i + 1) == std::string::npos);
  }

  std::string lower(condition);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  Require(ks::EvaluateAccess(facts, lower) == passes);

  // The plain way takes time of the square of the length.
  if (condition.size() <= 2048) Require(ReducedPlainly(facts, condition) == passes);
  return 0;
}
