#include "common/host/access_condition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "common/host/conference_rec.h"
#include "common/platform/file.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

using Prepare = void (*)(HostUserRec&);

void Nothing(HostUserRec&) {}

class AccessConditionTest : public ::testing::Test {
 protected:
  AccessConditionTest() {
    config_.Set(HostConfigRec::DataPath, dir_.path());
    user_.Set(HostUserRec::SecurityLevel, 10);
    now_.year = 2025;
    now_.month = 6;
    now_.day = 14;
    now_.hour = 13;
    now_.minute = 45;
  }

  bool Check(std::string_view condition) {
    return CheckAccess({user_, config_, 42, now_, drives_}, condition);
  }

  // Writes CONFRENC.DAT with a condition per conference character; the
  // other entries are empty.
  void WriteConferences(const std::map<char, std::string>& conditions) {
    ConferenceRec rec;
    for (const auto& [code, condition] : conditions) {
      rec.Set(ConferenceRec::AccessCondition(static_cast<size_t>(code - 0x40)), condition);
    }
    WriteConferenceBytes(std::string(rec.view()));
  }
  void WriteConferenceBytes(const std::string& bytes) {
    ASSERT_EQ(0, platform::WriteWholeFile(drives_, dir_.path() + "CONFRENC.DAT", bytes));
  }

  fixture::TempDir dir_;
  platform::DriveMap drives_;
  HostUserRec user_{GenerationA()};
  HostConfigRec config_{GenerationA()};
  platform::LocalTime now_;
};

TEST_F(AccessConditionTest, ReadingOfTheWholeString) {
  struct Case {
    const char* condition;
    int level;
    bool flag_a;
    bool expected;
  } cases[] = {
      {"", 10, false, true},
      {"   ", 10, false, true},
      {"s20", 20, false, true},
      {"S 20", 19, false, false},
      {" s 2 0 ", 20, false, true},
      // "^" anywhere wins, even over "%".
      {"S255^", 10, false, true},
      {"%^", 10, false, true},
      {"S0%", 10, false, false},
      // No precedence: ((true and S20) or S30) and FA.
      {"S20|S30&FA", 25, false, false},
      {"S20|S30&FA", 25, true, true},
      {"S20|S30&FA", 10, true, false},
      {"S30|S20", 25, false, true},
      {"!FA", 10, false, true},
      {"!FA", 10, true, false},
      {"S20!FA", 20, false, true},
      {"S20!FA", 20, true, false},
      {"S20!FA", 19, false, false},
      // A group directly after a condition is an "&" term.
      {"FA(S20|S30)", 25, true, true},
      {"FA(S20|S30)", 10, true, false},
      {"FA(S20|S30)", 25, false, false},
      {"!(S20|S30)", 10, false, true},
      {"S99|(S5)", 10, false, true},
      {"()", 10, false, true},
      {"!()", 10, false, false},
      // Without ")" the group loses its last character: S2, not S20.
      {"(S20", 10, false, true},
      // Groups do not nest: "(S99" inside a group takes its rest and is true,
      // and the ")" left over is a term of its own.
      {"(FA(S999))", 10, true, true},
      {"(FA(S999))", 10, false, false},
      {"S5)", 10, false, true},
      // An operator at the end adds an empty condition, which is true.
      {"S5&", 10, false, true},
      {"S5!", 10, false, false},
  };
  for (const Case& c : cases) {
    user_.Set(HostUserRec::SecurityLevel, static_cast<uint8_t>(c.level));
    user_.Set(HostUserRec::ArFlagsByte(0), c.flag_a ? 0x02 : 0x00);
    EXPECT_EQ(Check(c.condition), c.expected)
        << '"' << c.condition << "\" level " << c.level << " flag A " << c.flag_a;
  }
}

TEST_F(AccessConditionTest, EachCondition) {
  // 2025-06-14 is day 20253 since 1970-01-01.
  constexpr int32_t kTodayPlus10 = (20253 + 10) * 86400 + 5;
  struct Case {
    const char* condition;
    Prepare prepare;
    bool expected;
  } cases[] = {
      {"D50", [](HostUserRec& u) { u.Set(HostUserRec::DownloadSecurity, 50); }, true},
      {"D51", [](HostUserRec& u) { u.Set(HostUserRec::DownloadSecurity, 50); }, false},
      {"S10", Nothing, true},
      {"S11", Nothing, false},
      {"S00010", Nothing, true},
      {"S266", Nothing, true},  // taken modulo 256
      {"S267", Nothing, false},
      {"S", Nothing, false},
      {"S32768", [](HostUserRec& u) { u.Set(HostUserRec::SecurityLevel, 255); }, false},
      {"K7", [](HostUserRec& u) { u.Set(HostUserRec::ConditionK, 7); }, true},
      {"K8", [](HostUserRec& u) { u.Set(HostUserRec::ConditionK, 7); }, false},
      {"K263", [](HostUserRec& u) { u.Set(HostUserRec::ConditionK, 7); }, false},
      {"L3", [](HostUserRec& u) { u.Set(HostUserRec::ConditionL, 3); }, true},
      {"L4", [](HostUserRec& u) { u.Set(HostUserRec::ConditionL, 3); }, false},
      {"T30", [](HostUserRec& u) { u.Set(HostUserRec::TimeLeftToday, 30); }, true},
      {"T31", [](HostUserRec& u) { u.Set(HostUserRec::TimeLeftToday, 30); }, false},
      {"T0", [](HostUserRec& u) { u.Set(HostUserRec::TimeLeftToday, -5); }, false},
      {"U42", Nothing, true},
      {"U41", Nothing, false},
      {"U", Nothing, false},
      {"Y825", Nothing, true},  // 13:45
      {"Y826", Nothing, false},
      {"X10", [](HostUserRec& u) { u.Set(HostUserRec::ConditionX, kTodayPlus10); }, true},
      {"X11", [](HostUserRec& u) { u.Set(HostUserRec::ConditionX, kTodayPlus10); }, false},
      {"X0", Nothing, false},
      {"EA", [](HostUserRec& u) { u.Set(HostUserRec::Flags2, 0x80); }, true},
      {"EA", Nothing, false},
      {"EV", [](HostUserRec& u) { u.Set(HostUserRec::Flags2, 0x10); }, true},
      {"EV", [](HostUserRec& u) { u.Set(HostUserRec::Flags2, 0x80); }, false},
      {"EN", [](HostUserRec& u) { u.Set(HostUserRec::Flags2, 0x04); }, true},
      {"EX", [](HostUserRec& u) { u.Set(HostUserRec::Flags2, 0xFF); }, false},
      {"FA", [](HostUserRec& u) { u.Set(HostUserRec::ArFlagsByte(0), 0x02); }, true},
      {"FB", [](HostUserRec& u) { u.Set(HostUserRec::ArFlagsByte(0), 0x02); }, false},
      {"FH", [](HostUserRec& u) { u.Set(HostUserRec::ArFlagsByte(1), 0x01); }, true},
      {"FZ", [](HostUserRec& u) { u.Set(HostUserRec::ArFlagsByte(3), 0x04); }, true},
      {"FY", [](HostUserRec& u) { u.Set(HostUserRec::ArFlagsByte(3), 0x04); }, false},
      {"F@", [](HostUserRec& u) { u.Set(HostUserRec::ArFlagsByte(0), 0xFF); }, false},
      {"F[", [](HostUserRec& u) { u.Set(HostUserRec::ArFlagsByte(3), 0xFF); }, false},
      {"GF", [](HostUserRec& u) { u.Set(HostUserRec::Sex, 'F'); }, true},
      {"GF", [](HostUserRec& u) { u.Set(HostUserRec::Sex, 'M'); }, false},
      {"GM", [](HostUserRec& u) { u.Set(HostUserRec::Sex, 'M'); }, true},
      {"GQ", [](HostUserRec& u) { u.Set(HostUserRec::Sex, 'M'); }, true},
      {"GM", [](HostUserRec& u) { u.Set(HostUserRec::Sex, 'F'); }, false},
      {"JJ", [](HostUserRec& u) { u.Set(HostUserRec::Flags2, 0x40); }, true},
      {"JJ", [](HostUserRec& u) { u.Set(HostUserRec::Flags2, 0xBF); }, false},
      {"JX", Nothing, true},
      {"ZX", Nothing, true},
      {"M1", Nothing, true},
      {"OO", Nothing, true},
      {"V9", Nothing, true},
      {"Q7", Nothing, true},
      {"Q", Nothing, true},
      // A one-character condition cut off at the end of the string.
      {"S5C", Nothing, false},
      {"S5F", Nothing, false},
      {"S5G", [](HostUserRec& u) { u.Set(HostUserRec::Sex, 'M'); }, false},
      {"S5J", [](HostUserRec& u) { u.Set(HostUserRec::Flags2, 0x40); }, false},
      {"S5M", Nothing, true},
  };
  for (const Case& c : cases) {
    user_ = HostUserRec(GenerationA());
    user_.Set(HostUserRec::SecurityLevel, 10);
    c.prepare(user_);
    EXPECT_EQ(Check(c.condition), c.expected) << '"' << c.condition << '"';
  }
}

TEST_F(AccessConditionTest, RestrictionFlags) {
  // Letter, offset of the Flags byte in the user record, bit.
  struct Flag {
    char letter;
    size_t offset;
    uint8_t mask;
  } flags[] = {
      {'L', 370, 0x01}, {'C', 370, 0x02}, {'V', 370, 0x04}, {'U', 370, 0x08}, {'A', 370, 0x10},
      {'*', 370, 0x20}, {'P', 370, 0x40}, {'E', 370, 0x80}, {'K', 371, 0x01}, {'M', 371, 0x02},
      {'1', 372, 0x10}, {'2', 372, 0x20}, {'3', 372, 0x40}, {'4', 372, 0x80},
  };
  for (const Flag& set : flags) {
    user_ = HostUserRec(GenerationA());
    user_.Set(ByteField{set.offset}, set.mask);
    for (const Flag& tested : flags) {
      EXPECT_EQ(Check(std::string("R") + tested.letter), tested.letter == set.letter)
          << "R" << tested.letter << " with only R" << set.letter << " set";
    }
  }
  for (size_t offset : {370u, 371u, 372u}) user_.Set(ByteField{offset}, 0xFF);
  EXPECT_FALSE(Check("R@"));
  EXPECT_FALSE(Check("RZ"));
}

TEST_F(AccessConditionTest, PostCallRatio) {
  struct Case {
    uint16_t posts;
    uint16_t logons;
    int16_t ratio;  // x 100, for the caller's level
    bool expected;
  } cases[] = {
      {50, 100, 50, true}, {50, 100, 51, false}, {1, 3, 33, true},
      {1, 3, 34, false},   {0, 0, 0, true},      {5, 0, 10, false},
      {0, 0, -5, true},    {0, 7, 0, true},      {65535, 1, 32767, true},
  };
  for (const Case& c : cases) {
    user_.Set(HostUserRec::PostCount, c.posts);
    user_.Set(HostUserRec::LogonCount, c.logons);
    config_.Set(HostConfigRec::PostCallRatio(10), c.ratio);
    EXPECT_EQ(Check("ZZ"), c.expected)
        << c.posts << " posts, " << c.logons << " calls, ratio " << c.ratio;
  }
  // The ratio is the one of the caller's own level.
  user_.Set(HostUserRec::PostCount, 4);
  user_.Set(HostUserRec::LogonCount, 1);
  config_.Set(HostConfigRec::PostCallRatio(10), 0);
  config_.Set(HostConfigRec::PostCallRatio(11), 500);
  user_.Set(HostUserRec::SecurityLevel, 11);
  EXPECT_FALSE(Check("ZZ"));
  config_.Set(HostConfigRec::PostCallRatio(11), 400);
  EXPECT_TRUE(Check("ZZ"));
}

TEST_F(AccessConditionTest, Age) {
  struct Case {
    const char* birth_date;
    int month;  // of 2025
    int day;
    const char* condition;
    bool expected;
  } cases[] = {
      // The day before the 30th birthday, the day itself, around it.
      {"06/15/95", 6, 14, "A30", false},
      {"06/15/95", 6, 14, "A29", true},
      {"06/15/95", 6, 15, "A30", true},
      {"06/15/95", 5, 20, "A30", false},
      {"06/15/95", 7, 1, "A30", true},
      {"06/15/95", 7, 1, "A31", false},
      // Born in 2008: 17, not 117.
      {"01/01/08", 6, 14, "A18", false},
      {"01/01/08", 6, 14, "A17", true},
      {"01/01/26", 6, 14, "A99", true},  // 1926
      {"06/14/25", 6, 14, "A0", true},
      // A birth date later this year, or unreadable, fails every age.
      {"12/31/25", 6, 14, "A0", false},
      {"", 6, 14, "A0", false},
      {"ab/cd/ef", 6, 14, "A0", false},
      {"06/15/9", 6, 14, "A0", false},
      {"06/15/95", 6, 14, "A", false},
  };
  for (const Case& c : cases) {
    user_.Set(HostUserRec::BirthDateText, c.birth_date);
    now_.month = c.month;
    now_.day = c.day;
    EXPECT_EQ(Check(c.condition), c.expected)
        << c.birth_date << " on 2025-" << c.month << "-" << c.day << ": " << c.condition;
  }
}

TEST_F(AccessConditionTest, ConferenceConditions) {
  // Without CONFRENC.DAT every conference is open; codes outside 40h to 5Ah
  // never are.
  EXPECT_TRUE(Check("CA"));
  EXPECT_TRUE(Check("C@"));
  EXPECT_FALSE(Check("C1"));
  EXPECT_FALSE(Check("C["));
  config_.Set(HostConfigRec::DataPath, "Q:\\DATA\\");  // no such drive
  EXPECT_TRUE(Check("CA"));
  config_.Set(HostConfigRec::DataPath, dir_.path());

  WriteConferences({{'@', "S5"}, {'A', "s 50"}, {'B', "^"}, {'Z', "S5"}});
  user_.Set(HostUserRec::SecurityLevel, 60);
  EXPECT_TRUE(Check("ca"));
  EXPECT_TRUE(Check("CB"));
  EXPECT_TRUE(Check("C@"));
  EXPECT_TRUE(Check("CZ"));
  EXPECT_TRUE(Check("CC"));  // an empty condition
  EXPECT_FALSE(Check("C1"));
  user_.Set(HostUserRec::SecurityLevel, 40);
  EXPECT_FALSE(Check("CA"));
  EXPECT_TRUE(Check("!CA"));
}

TEST_F(AccessConditionTest, ConferencesReferringToEachOtherEnd) {
  // Four conference conditions inside one another are evaluated, a fifth is
  // not.
  WriteConferences({{'A', "CB"},
                    {'B', "CC"},
                    {'C', "CD"},
                    {'D', "S5"},
                    {'F', "CG"},
                    {'G', "CH"},
                    {'H', "CI"},
                    {'I', "CJ"},
                    {'J', "S5"},
                    {'K', "CK"},
                    {'L', "CM"},
                    {'M', "CL"},
                    {'N', "!CN"}});
  EXPECT_TRUE(Check("CA"));
  EXPECT_FALSE(Check("CF"));
  EXPECT_FALSE(Check("CK"));
  EXPECT_FALSE(Check("CL"));
  // CN at the fifth level is false; each level above it flips the answer.
  EXPECT_FALSE(Check("CN"));
}

TEST_F(AccessConditionTest, ConferencesFanningOutFinishQuickly) {
  // Every conference names 30 conferences, and the string names 127: worked
  // out anew at each place this would be a hundred million conditions.
  std::map<char, std::string> conditions;
  for (char code = '@'; code <= 'Z'; ++code) {
    std::string condition;
    for (int i = 0; i < 30; ++i) condition += std::string("C") + static_cast<char>('@' + i % 27);
    conditions[code] = condition;
  }
  WriteConferences(conditions);
  std::string condition;
  for (int i = 0; i < 127; ++i) condition += "CA";
  // Without the per-call cache this does not finish within the test's time
  // limit.
  EXPECT_FALSE(Check(condition));
}

TEST_F(AccessConditionTest, ConferenceFileWithoutAWholeRecord) {
  WriteConferenceBytes(std::string(ConferenceRec::kSize - 1, '\0'));
  EXPECT_FALSE(Check("CA"));
  EXPECT_TRUE(Check("S5"));
}

TEST_F(AccessConditionTest, ConferenceConditionStaysInsideItsEntry) {
  // Entry 0 claims 255 characters; only its own 61 count, not entry 1's
  // "S99" behind them.
  std::string bytes(ConferenceRec::kSize, '\0');
  bytes.replace(0, 3, "\xFFS5");
  bytes.replace(ConferenceRec::kEntrySize, 4, "\x03S99");
  WriteConferenceBytes(bytes);
  EXPECT_TRUE(Check("C@"));
  EXPECT_FALSE(Check("CA"));
}

// Passes exactly the bytes of `text`, so that a read past them is caught.
bool CheckExact(const AccessContext& context, const std::string& text) {
  std::unique_ptr<char[]> bytes(new char[text.size()]);
  std::copy(text.begin(), text.end(), bytes.get());
  return CheckAccess(context, std::string_view(bytes.get(), text.size()));
}

TEST_F(AccessConditionTest, NastyStrings) {
  struct Case {
    std::string condition;
    bool expected;
  } cases[] = {
      {"(", true},
      {")", true},
      {"((((", true},
      {"))))", true},
      {"!(", false},
      {"&", true},
      {"|", true},
      {"!", false},
      {"!!!!", false},  // two terms "!" and the condition "!", both negated
      {"&&S5", true},
      {"C", false},
      {"ZZ", true},
      {std::string(255, '('), true},
      {std::string(255, ')'), true},
      {std::string(255, '!'), false},
      {"S" + std::string(254, '9'), false},
      {"S" + std::string(253, '0') + "5", true},
      {std::string(255, 'C'), false},  // 127 times CC, and a C cut off
      {std::string(254, 'C'), true},
      {std::string(255, 'F'), false},
      {std::string("\0\0\0", 3), true},
      {std::string(255, '\xFF'), true},
      {"F)(S5)", false},
      {"(^", true},
      {std::string(255, '%'), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckExact({user_, config_, 42, now_, drives_}, c.condition), c.expected)
        << '"' << c.condition << '"';
  }
}

TEST_F(AccessConditionTest, RandomStringsAreEvaluatedAlike) {
  // Conferences that refer to each other at random, and random condition
  // strings: each must be evaluated, and upper and lower case and blanks must
  // not change the answer.
  std::mt19937 random(1144);
  const std::string alphabet = "&|!()^%CEFGJMORVZSADKLTUXYQ0123456789@[ az";
  auto pick = [&](size_t length, bool any_byte) {
    std::string text;
    for (size_t i = 0; i < length; ++i) {
      if (any_byte && random() % 8 == 0) {
        text.push_back(static_cast<char>(random() % 256));
      } else {
        text.push_back(alphabet[random() % alphabet.size()]);
      }
    }
    return text;
  };
  std::map<char, std::string> conferences;
  for (char code = '@'; code <= 'Z'; ++code) {
    std::string condition;
    while (condition.size() < 40)
      condition += "C" + std::string(1, static_cast<char>('@' + random() % 27)) + pick(2, false);
    conferences[code] = condition;
  }
  WriteConferences(conferences);
  user_.Set(HostUserRec::ArFlagsByte(0), 0x5A);
  user_.Set(HostUserRec::Flags2, 0x90);
  const AccessContext context{user_, config_, 42, now_, drives_};
  for (int round = 0; round < 5000; ++round) {
    const std::string condition = pick(random() % 256, true);
    std::string respelt;
    for (char c : condition) {
      if (random() % 4 == 0) respelt.push_back(' ');
      respelt.push_back(c >= 'A' && c <= 'Z' && random() % 2 ? static_cast<char>(c + 32) : c);
    }
    EXPECT_EQ(CheckExact(context, condition), CheckExact(context, respelt))
        << '"' << condition << "\" and \"" << respelt << '"';
  }
}

}  // namespace
}  // namespace ks
