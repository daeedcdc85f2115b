#include "common/host/access_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>

namespace ks {
namespace {

using Prepare = void (*)(AccessFacts&);

// A caller of level 25 and download level 10 with access letter B (not A),
// restriction L, ANSI and novice, on node 2 at 13:45 on Saturday 14 June 2025.
AccessFacts Caller() {
  AccessFacts facts;
  facts.security_level = 25;
  facts.download_security = 10;
  facts.flags = {0x01, 0xC0, 0x00};
  facts.ar_flags[0] = 0x04;  // 'B' = 66: bit 2 of byte 0
  facts.sex = 'M';
  facts.birth_date = CivilDay{2000, 6, 15};  // 25 tomorrow
  facts.credit = 100;
  facts.debit = 30;
  facts.expiration = 1750377600;  // 20 June 2025, in six days
  facts.post_count = 10;
  facts.logon_count = 50;
  facts.post_call_ratio = 20;  // exactly met: 10 / 50 x 100 = 20
  facts.last_message_area = 3;
  facts.last_file_area = 7;
  facts.current_conference = 'A';
  facts.connect_bps = 28800;
  facts.node = 2;
  facts.minutes_left = 45;
  facts.user_number = 42;
  facts.validated = true;
  facts.now.year = 2025;
  facts.now.month = 6;
  facts.now.day = 14;
  facts.now.hour = 13;
  facts.now.minute = 45;
  facts.now.weekday = 6;
  return facts;
}

// Conferences for the fallback of C: '1' .. '4' a chain that ends in S1 four
// conditions deep, '0' one more link in front of it, 'L' needs itself.
std::optional<std::string> Conference(char x) {
  static const std::map<char, std::string> conditions = {
      {'@', ""},   {'A', "s20"}, {'B', "S99"}, {'L', "CLS1"}, {'0', "C1"},
      {'1', "C2"}, {'2', "C3"},  {'3', "C4"},  {'4', "S1"},   {'R', "II"},
  };
  const auto found = conditions.find(x);
  if (found == conditions.end()) return std::nullopt;
  return found->second;
}

void NoCurrentConference(AccessFacts& facts) {
  facts.current_conference.reset();
  facts.conference_condition = Conference;
}

struct Case {
  std::string_view condition;
  bool expected;
  Prepare prepare = nullptr;
};

void ExpectCases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    AccessFacts facts = Caller();
    if (c.prepare) c.prepare(facts);
    EXPECT_EQ(c.expected, EvaluateAccess(facts, c.condition)) << '"' << c.condition << '"';
  }
}

TEST(AccessRulesTest, ReadingOfTheString) {
  ExpectCases({
      {"", true},
      {"   ", true},
      {"s25", true},
      {"S26", false},
      // A blank ends the number: S0, then two inert digits.
      {"S 50", true},
      {"S50 ", false},
      // Numbers are held in 16 bits and compared signed.
      {"S300", false, [](AccessFacts& f) { f.security_level = 255; }},
      {"S40000", true, [](AccessFacts& f) { f.security_level = 0; }},
      {"S65561", true},
      {"S65562", false},
      {"S99999999999999999999", true, [](AccessFacts& f) { f.security_level = 0; }},
      {"D256", false, [](AccessFacts& f) { f.download_security = 255; }},
      // A letter in the last position is inert, whatever it is.
      {"F", true},
      {"S20F", true},
      {"S99F", false},
      // "&" goes only after the conditions are read: it ends a number, and a
      // "!" before it negates nothing.
      {"S2&5", true, [](AccessFacts& f) { f.security_level = 3; }},
      {"!&S99", false},
      {"FB&FA", false},
      // A "!" negates the condition right after it, not one it is the
      // argument of, and not a group.
      {"!FA", true},
      {"!FB", false},
      {"!!FB", false},
      {"%|!FA", true},
      {"J!S99", false},
      {"!(FA)", false},
      {"!(FB)", true},
  });
}

TEST(AccessRulesTest, OperatorsAndGroups) {
  ExpectCases({
      // "|" binds the two truth values next to it, tighter than AND.
      {"S20FA|D255", false},
      {"S20FB|D255", true},
      {"S30FA|S20", false},
      {"FBFA|S20", true},
      {"S20|FA", true},
      {"FA|FA|FB", true},
      {"FA||FB", true},
      {"FA|&FB", true},
      // A neighbour that is not a truth value turns "|" into AND.
      {"FA | FB", false},
      {"FA|FB", true},
      {"%|F", false},
      {"%|FB", true},
      {"|FB", true},
      {"FA|", false},
      // "^" and "%" are operands.
      {"^", true},
      {"%", false},
      {"S255^", false},
      {"S255|^", true},
      {"%|S10", true},
      {"%S10", false},
      {"%^", false},
      {"^%|^", true},
      // Groups nest and are reduced innermost first.
      {"(FA|FB)S20", true},
      {"(FA)|FB", true},
      {"FB(FA|S99)", false},
      {"((FA|FB)S99)|S20", true},
      {"(S20|FA)(S99|(FB))", true},
      {"(FB(FA|(S99|S20)))", true},
      {"(S99S20S99)|S20", true},
      // What is inert in a group stays next to its "|".
      {"(S20 )|%", false},
      {"( S20)|%", true},
      // An empty group vanishes and its neighbours meet.
      {"()", true},
      {"FB()|%", true},
      {"()|%", false},
      // A "(" without ")" closes at the end; a ")" without "(" is inert.
      {"(S20|FA", true},
      {"(S99", false},
      {"S20)FB", true},
      {"S20)|%", false},
  });
}

TEST(AccessRulesTest, EveryLetter) {
  ExpectCases({
      {"A24", true},
      {"A25", false},
      {"A0", false, [](AccessFacts& f) { f.birth_date.reset(); }},
      {"B288", true},
      {"B289", false},
      {"B0", false},
      {"B9999", true, [](AccessFacts& f) { f.connect_bps = 0; }},
      {"CA", true},
      {"CB", false},
      {"CA", true, NoCurrentConference},
      {"CB", false, NoCurrentConference},
      {"C@", true, NoCurrentConference},
      {"CM", false, NoCurrentConference},                                   // no such one
      {"CA", false, [](AccessFacts& f) { f.current_conference.reset(); }},  // none known
      {"C1", true, NoCurrentConference},                                    // 4 deep
      {"C0", false, NoCurrentConference},                                   // 5 deep
      {"CL", false, NoCurrentConference},                                   // loop
      {"D10", true},
      {"D11", false},
      {"EA", true},
      {"EV", false},
      {"E1", false},
      {"EN", false},
      {"ER", false},
      {"EX", false},
      {"EV", true, [](AccessFacts& f) { f.flags[1] = 0x10; }},
      {"E1", true, [](AccessFacts& f) { f.flags[1] = 0x04; }},
      {"EN", false, [](AccessFacts& f) { f.flags[1] = 0x04; }},
      {"EN", true, [](AccessFacts& f) { f.flags[1] = 0x48; }},
      {"ER", true, [](AccessFacts& f) { f.rip = true; }},
      {"FB", true},
      {"Fb", true},
      {"FA", false},
      {"F@", true,
       [](AccessFacts& f) {
         f.ar_flags = {0x01, 0, 0, 0};
       }},
      {"FZ", true,
       [](AccessFacts& f) {
         f.ar_flags = {0, 0, 0, 0x04};
       }},
      {"FY", false,
       [](AccessFacts& f) {
         f.ar_flags = {0, 0, 0, 0x04};
       }},
      {"GM", true},
      {"GF", false},
      {"GX", false},
      {"H13", true},
      {"H12", false},
      {"II", false},
      {"!II", true},
      {"JJ", true},
      {"JX", true},
      {"JJ", false, [](AccessFacts& f) { f.flags[1] = 0x80; }},
      {"K3", true},
      {"K4", false},
      {"L7", true},
      {"L6", false},
      {"MM", true},
      {"N2", true},
      {"N1", false},
      {"N12", true, [](AccessFacts& f) { f.node = 12; }},
      {"N1", false, [](AccessFacts& f) { f.node = 12; }},
      {"NX12", false, [](AccessFacts& f) { f.node = 12; }},
      {"OO", false},
      {"P70", true},
      {"P71", false},
      {"P32767", true,
       [](AccessFacts& f) {
         f.credit = std::numeric_limits<int32_t>::max();
         f.debit = std::numeric_limits<int32_t>::min();
       }},
      {"Q1", false},
      {"RL", true},
      {"RC", false},
      {"RX", false},
      {"RK", true, [](AccessFacts& f) { f.flags[1] = 0x01; }},
      {"RM", true, [](AccessFacts& f) { f.flags[1] = 0x02; }},
      {"R2", true, [](AccessFacts& f) { f.flags[2] = 0x20; }},
      {"R4", false, [](AccessFacts& f) { f.flags[2] = 0x7F; }},
      {"S25", true},
      {"S26", false},
      {"T45", true},
      {"T46", false},
      {"U42", true},
      {"U41", false},
      {"VV", true},
      {"VV", false, [](AccessFacts& f) { f.validated = false; }},
      {"W6", true},
      {"W5", false},
      {"W65", true},
      {"WX", false},
      {"X6", true},
      {"X5", false},
      {"X0", true, [](AccessFacts& f) { f.expiration = 86400; }},   // expired
      {"X30000", false, [](AccessFacts& f) { f.expiration = 0; }},  // not set
      {"Y825", true},
      {"Y826", false},
      {"ZZ", true},
      {"ZX", false, [](AccessFacts& f) { f.post_count = 9; }},
      {"ZZ", true,
       [](AccessFacts& f) {
         f.post_count = 0;
         f.flags[2] = 0x20;
       }},  // exempt
      {"ZZ", true,
       [](AccessFacts& f) {
         f.post_count = 0;
         f.logon_count = 0;
       }},  // no logons
      {"ZZ", true,
       [](AccessFacts& f) {
         f.post_count = 0;
         f.logon_count = 5;
       }},  // 5 x 20 = 100
      {"ZZ", false,
       [](AccessFacts& f) {
         f.post_count = 0;
         f.logon_count = 6;
       }},  // 120 > 100
      {"ZZ", true,
       [](AccessFacts& f) {
         f.post_count = 0;
         f.post_call_ratio = 0;
       }},
  });
}

TEST(AccessRulesTest, NotesTheRunTimeLettersUsed) {
  struct {
    std::string_view condition;
    std::string_view letters;
    Prepare prepare = nullptr;
  } cases[] = {
      {"S20FB", ""},
      {"QQIIMMOOII", "QIMO"},
      {"!OO|S20", "O"},
      {"S20I", ""},  // a letter at the end is not used
      {"CR", "I", NoCurrentConference},
  };
  for (const auto& c : cases) {
    AccessFacts facts = Caller();
    if (c.prepare) c.prepare(facts);
    AccessNotes notes;
    EvaluateAccess(facts, c.condition, &notes);
    EXPECT_EQ(c.letters, notes.run_time_letters) << c.condition;
  }
  AccessNotes notes{"M"};
  EvaluateAccess(Caller(), "OOMM", &notes);
  EXPECT_EQ("MO", notes.run_time_letters);
}

TEST(AccessRulesTest, DeepAndLongStringsEnd) {
  const size_t depth = 200000;
  const std::string open(depth, '('), close(depth, ')');
  const AccessFacts facts = Caller();
  EXPECT_TRUE(EvaluateAccess(facts, open + "S20" + close));
  EXPECT_FALSE(EvaluateAccess(facts, open + "S20 % S20" + close + "|^"));
  EXPECT_TRUE(EvaluateAccess(facts, open + "S20"));
  std::string ors;
  for (size_t i = 0; i < depth; ++i) ors += "(FA|";
  EXPECT_TRUE(EvaluateAccess(facts, ors + "FB"));
  std::string conferences;
  for (size_t i = 0; i < depth; ++i) conferences += "CL";
  AccessFacts looping = facts;
  NoCurrentConference(looping);
  EXPECT_FALSE(EvaluateAccess(looping, conferences));
}

}  // namespace
}  // namespace ks
