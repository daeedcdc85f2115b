/*
 * Builds .PDQ files with fixture::PdqFile and checks what ReadOfflineConfig makes of them. The
 * tests go from plain fields to overlong and unprintable ones, and then to files whose size alone
 * decides the result. No rig or session is needed, as the reader works on bytes only.
 */
#include "door/bluewave/bw_pdq_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "door/bluewave/bw_pdq_rec.h"
#include "tests/fixture/bw_reply_packet.h"

namespace ks {
namespace {

using fixture::BwTestConfig;

TEST(PdqReaderTest, EveryFieldIsReadAtItsOffset) {
  BwTestConfig c;
  c.keywords = {"kovasend", "", "renegade"};
  c.filters = {"spam"};
  // 78 characters fill the macro field completely, so the text must end with the field and is then
  // cut to 76.
  c.macros = {"", "+GENERAL", std::string(78, 'm')};
  c.password = "SECRET";
  c.password_type = 2;
  // The low byte is 12h, without hotkeys or the area list; a reader taking the high byte instead
  // would report both.
  c.flags = PdqHeaderRec::kExpert | PdqHeaderRec::kSkipOwnMessages | 0xFF00;
  const std::optional<OfflineConfig> got = ReadOfflineConfig(fixture::PdqFile(c));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->keywords[0], "kovasend");
  EXPECT_EQ(got->keywords[1], "");
  EXPECT_EQ(got->keywords[2], "renegade");
  EXPECT_EQ(got->filters[0], "spam");
  EXPECT_EQ(got->macros[1], "+GENERAL");
  EXPECT_EQ(got->macros[2], std::string(76, 'm'));  // a field without a zero byte
  EXPECT_EQ(got->password, "SECRET");
  EXPECT_EQ(got->password_usage, 2);
  EXPECT_FALSE(got->hotkeys);
  EXPECT_TRUE(got->expert);
  EXPECT_TRUE(got->skip_own_messages);
  EXPECT_FALSE(got->area_tags);  // the high byte's bits are not read
}

TEST(PdqReaderTest, HostileFieldsAreHeldToWhatTheDoorStores) {
  BwTestConfig c;
  c.keywords = {std::string(21, 'k'), std::string("a\x1B[5mb", 6)};
  c.password = std::string(21, 'p');
  c.password_type = 200;
  c.flags = PdqHeaderRec::kAreaList;
  // The last literal is in two parts because D is a hex digit and would otherwise join the \x07
  // escape.
  c.areas = {"general", std::string(21, 'z'),
             std::string("FI\x07"
                         "DO",
                         5)};
  const std::optional<OfflineConfig> got = ReadOfflineConfig(fixture::PdqFile(c));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->keywords[0], std::string(20, 'k'));
  EXPECT_EQ(got->keywords[1], "a[5mb");
  EXPECT_EQ(got->password, std::string(20, 'p'));
  EXPECT_FALSE(got->password_usage);
  ASSERT_TRUE(got->area_tags);
  EXPECT_EQ(*got->area_tags, (std::vector<std::string>{"GENERAL", "ZZZZZZZZ", "FIDO"}));
}

TEST(PdqReaderTest, AreaListNeedsItsFlagAndOneWholeRecord) {
  BwTestConfig c;
  // The flag stays set from here on, so only the size matters: seven bytes after the header are no
  // record, 21 are one.
  c.flags = PdqHeaderRec::kAreaList;
  // Exactly the header: no list, the selection stays.
  EXPECT_FALSE(ReadOfflineConfig(fixture::PdqFile(c))->area_tags);
  // Part of a record is none.
  EXPECT_FALSE(ReadOfflineConfig(fixture::PdqFile(c) + "GENERAL")->area_tags);
  c.areas = {"GENERAL"};
  EXPECT_EQ(ReadOfflineConfig(fixture::PdqFile(c))->area_tags->size(), 1u);
  // Shorter than the header: nothing at all.
  EXPECT_FALSE(ReadOfflineConfig(fixture::PdqFile(c).substr(0, 677)));
}

}  // namespace
}  // namespace ks
