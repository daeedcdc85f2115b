#include "common/host/access_condition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "common/host/conference_rec.h"
#include "common/platform/file.h"
#include "common/util/date_time.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/host_generations.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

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
      {50, 100, 50, true}, {50, 100, 51, false}, {1, 3, 33, true},        {1, 3, 34, false},
      {0, 0, 0, true},     {5, 0, 10, true},  // no calls: met
      {0, 0, -5, true},    {0, 7, 0, true},      {65535, 1, 32767, true}, {0, 1, 200, false},
  };
  for (const Case& c : cases) {
    user_.Set(HostUserRec::PostCount, c.posts);
    user_.Set(HostUserRec::LogonCount, c.logons);
    config_.Set(HostConfigRec::PostCallRatio(10), c.ratio);
    EXPECT_EQ(Check("ZZ"), c.expected)
        << c.posts << " posts, " << c.logons << " calls, ratio " << c.ratio;
  }
  // Exempt from the post ratio (restriction "2"): met whatever the counts.
  user_.Set(HostUserRec::PostCount, 0);
  user_.Set(HostUserRec::LogonCount, 50);
  config_.Set(HostConfigRec::PostCallRatio(10), 100);
  EXPECT_FALSE(Check("ZZ"));
  user_.Set(HostUserRec::Flags3, HostUserRec::kPostRatioExempt);
  EXPECT_TRUE(Check("ZZ"));
  user_.Set(HostUserRec::Flags3, 0);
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

  WriteConferences({{'@', "S5"}, {'A', "s50"}, {'B', "^"}, {'Z', "S5"}});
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

// Each generation keeps the caller's facts at its own offsets; the same
// conditions must give the same verdicts from each.
class GenerationFacts : public ::testing::TestWithParam<HostGeneration> {
 protected:
  GenerationFacts() : profile_(ProfileOf(GetParam())), user_(profile_), config_(profile_) {
    config_.Set(HostConfigRec::DataPath, dir_.path());
    now_.year = 2025;
    now_.month = 6;
    now_.day = 14;
    now_.hour = 13;
    now_.minute = 45;
    now_.weekday = 6;
  }
  bool Check(std::string_view condition, int node = 3, int64_t bps = 28800) {
    AccessContext context{user_, config_, 42, now_, drives_};
    context.node_number = node;
    context.connect_bps = bps;
    return CheckAccess(context, condition);
  }
  bool Later() const { return profile_.texts == HostTextSource::kLanguageFiles; }

  fixture::TempDir dir_;
  platform::DriveMap drives_;
  const HostProfile& profile_;
  HostUserRec user_;
  HostConfigRec config_;
  platform::LocalTime now_;
};

TEST_P(GenerationFacts, LettersReadTheGenerationsFields) {
  user_.Set(HostUserRec::SecurityLevel, 50);
  user_.Set(HostUserRec::DownloadSecurity, 30);
  user_.Set(HostUserRec::Flags1, 0x40);                  // restriction P
  user_.Set(HostUserRec::Flags2, HostUserRec::kAvatar);  // terminal
  user_.Set(HostUserRec::StatusFlags2, HostUserRec::kRip);
  user_.Set(HostUserRec::ArFlagsByte(0), 0x04);  // letter B
  user_.Set(HostUserRec::Sex, 'F');
  user_.Set(HostUserRec::Credit, 120);
  user_.Set(HostUserRec::Debit, 20);
  user_.Set(HostUserRec::ConditionX, SecondsOf(2025, 6, 20, 0, 0, 0));  // in 6 days
  user_.Set(HostUserRec::ConditionK, 7);
  user_.Set(HostUserRec::ConditionL, 2);
  user_.Set(HostUserRec::TimeLeftToday, 45);
  fixture::BbsFixture::SetBirthDate(&user_, 1960, 3, 1);  // 65 this year
  struct Case {
    const char* condition;
    bool expected;
  } cases[] = {
      {"S50", true},   {"S51", false}, {"D30", true}, {"D31", false}, {"RP", true},
      {"RE", false},   {"EV", true},   {"EA", false}, {"EN", false},  {"ER", true},
      {"FB", true},    {"FA", false},  {"GF", true},  {"GM", false},  {"P100", true},
      {"P101", false}, {"X6", true},   {"X5", false}, {"K7", true},   {"K8", false},
      {"L2", true},    {"L3", false},  {"T45", true}, {"T46", false}, {"A65", true},
      {"A66", false},  {"U42", true},  {"N3", true},  {"N4", false},  {"B288", true},
      {"B289", false}, {"H13", true},  {"W6", true},  {"W5", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Check(c.condition), c.expected) << c.condition;
  }
  // A local caller passes every speed.
  EXPECT_TRUE(Check("B9600", 3, 0));
}

TEST_P(GenerationFacts, RawOffsetsOfTheLevelAndTheConference) {
  // Where the host keeps the security level: A 451, B 464, C2/C3 406.
  const size_t level_at = GetParam() == HostGeneration::kA   ? 451
                          : GetParam() == HostGeneration::kB ? 464
                                                             : 406;
  user_.data()[level_at] = 90;
  EXPECT_TRUE(Check("S90"));
  EXPECT_FALSE(Check("S91"));
  if (GetParam() == HostGeneration::kA) return;  // A keeps no conference
  // The conference the caller is in: B 468, C2/C3 403. C x tests it, not
  // the conference's own condition.
  user_.data()[GetParam() == HostGeneration::kB ? 468 : 403] = 'D';
  EXPECT_TRUE(Check("CD"));
  EXPECT_FALSE(Check("C@"));
  EXPECT_FALSE(Check("!CD"));
}

TEST_P(GenerationFacts, ValidatedIsAboveTheNewUserLevel) {
  // The new-user level 25: in RENEGADE.DAT's table (A, B) or the '!' record
  // of VALIDATE.DAT (C2, C3).
  EXPECT_FALSE(Check("VV"));  // no level known: not validated
  if (Later()) {
    Record other(134);
    other.Set(ByteField{0}, 'B');
    other.Set(ByteField{112}, 50);
    Record fresh(134);
    fresh.Set(ByteField{0}, '!');
    fresh.Set(ByteField{112}, 25);
    ASSERT_EQ(0, platform::WriteWholeFile(drives_, dir_.path() + "VALIDATE.DAT",
                                          std::string(other.view()) + std::string(fresh.view())));
  } else {
    config_.data()[profile_.config.ValidationTable + 26] = 25;
  }
  user_.Set(HostUserRec::SecurityLevel, 25);
  EXPECT_FALSE(Check("VV"));
  user_.Set(HostUserRec::SecurityLevel, 26);
  EXPECT_TRUE(Check("VV"));
}

TEST_P(GenerationFacts, CountersOfEitherWidth) {
  // C2 and C3 keep 32-bit counters: 70000 posts in 1000 calls (7000 per
  // 100 calls) meets a ratio of 6800; a 16-bit counter holds at most 65535.
  user_.Set(HostUserRec::SecurityLevel, 10);
  config_.Set(HostConfigRec::PostCallRatio(10), 6800);
  user_.Set(HostUserRec::LogonCount, 1000);
  user_.Set(HostUserRec::PostCount, 70000);
  EXPECT_EQ(Check("ZZ"), Later()) << "posts " << user_.Get(HostUserRec::PostCount);
}

TEST_P(GenerationFacts, RunTimeLettersAreNoted) {
  AccessNotes notes;
  AccessContext context{user_, config_, 42, now_, drives_};
  EXPECT_FALSE(CheckAccess(context, "OO", &notes));
  EXPECT_TRUE(CheckAccess(context, "MM|II", &notes));
  EXPECT_EQ(notes.run_time_letters, "OMI");
}

INSTANTIATE_TEST_SUITE_P(Generations, GenerationFacts, fixture::EveryGeneration(),
                         fixture::GenerationName());
}  // namespace
}  // namespace ks
