/*
 * Tests the language text reader on sample host data and on small pointer and text files written
 * for each case. Helpers build pointer records and stored lines in the host's format, and a
 * fixture writes them into a temporary directory and reads a text back. The crafted cases cover
 * bad pointers, the final "@", missing or short files and the size limit.
 */
#include "common/host/language_strings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/host/language_pointer_rec.h"
#include "common/host/msg_stored_line.h"
#include "common/platform/file.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

const std::string kSampleData =
    std::string(KOVASEND_SHARED_DIR) + "/host-data/rg125/RENEGADE/DATA/";

TEST(LanguageStrings, ReadsTheTextsOfARealHost) {
  if (!std::filesystem::exists(kSampleData + "RGLNGPR.DAT")) {
    GTEST_SKIP() << "no sample host data in " << kSampleData;
  }
  const platform::DriveMap drives;
  struct Case {
    int number;
    std::optional<LanguageText> expected;
  };
  // An expected false means that the stored last line ends in "@", which is gone from the text.
  // Text 23 has two lines, so it also shows the join.
  const Case cases[] = {
      {0, LanguageText{"[ANONYMOUS]", true}},
      {kLanguageEchoChar, LanguageText{"%", true}},
      {kLanguageChatStart,
       LanguageText{"%LFYour SysOp, %SN, is here to chat with you!%LF%LF", true}},
      {kLanguageChatEnd, LanguageText{"%LFWelcome back to %BN.", true}},
      {kLanguagePause, LanguageText{"^3 PAUSE ^0", false}},
      {kLanguageShell, LanguageText{"^3 PLEASE WAIT ^0", false}},
      {23, LanguageText{"%LFDownload from file area %FB\r\n%LFFilename: ", false}},
      {36, std::nullopt},                          // position 0, length 0
      {104, LanguageText{"Auto-Message:", true}},  // the last record
      {105, std::nullopt},                         // past the pointer file
      {-1, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadLanguageText(drives, kSampleData, c.number), c.expected) << "text " << c.number;
  }
}

// Makes one 8-byte pointer record; joined results form a file in which record k starts at byte 8k.
std::string Pointer(int32_t position, int32_t length) {
  LanguagePointerRec pointer;
  pointer.Set(LanguagePointerRec::Position, position);
  pointer.Set(LanguagePointerRec::Length, length);
  return std::string(pointer.view());
}

// Each line takes one length byte plus its characters, so {"@x", ""} becomes 4 bytes.
std::string Stored(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) AppendStoredLine(&text, line);
  return text;
}

// Every test gets its own fixture object and so starts with a new directory holding neither
// language file, which the missing-file test depends on.
class CraftedLanguageFiles : public ::testing::Test {
 protected:
  // Returns void because ASSERT_EQ can only be used in a function that does; a failure leaves this
  // helper, not the calling test.
  void Write(const std::string& name, const std::string& bytes) {
    ASSERT_EQ(platform::WriteWholeFile(drives_, dir_.path() + name, bytes), 0);
  }
  std::optional<LanguageText> Text(int number) {
    return ReadLanguageText(drives_, dir_.path(), number);
  }

  fixture::TempDir dir_;
  platform::DriveMap drives_;
};

TEST_F(CraftedLanguageFiles, PointersThatDoNotNameWholeLinesGiveNoText) {
  // "AB" as one stored line at byte 1, "@x" and an empty line at byte 4.
  const std::string texts = Stored({"AB"}) + Stored({"@x", ""});  // 3 + 4 bytes
  Write("RGLNGTX.DAT", texts);
  struct Case {
    const char* what;
    int32_t position;
    int32_t length;
    std::optional<LanguageText> expected;
  };
  // The 7 bytes are 2 A B, 2 @ x, 0. Length 5 from byte 1 takes in the second line's length byte
  // and only one of its two characters, so there is no text. Starting at byte 2 makes 'A' (65) the
  // length byte, far more than the single byte left. Length 5 from byte 4 would need an eighth
  // byte.
  const Case cases[] = {
      {"whole line", 1, 3, LanguageText{"AB", true}},
      {"two lines, the last one empty", 4, 4, LanguageText{"@x\r\n", true}},
      {"both texts as one", 1, 7, LanguageText{"AB\r\n@x\r\n", true}},
      {"position 0", 0, 3, std::nullopt},
      {"negative position", -5, 3, std::nullopt},
      {"length 0", 1, 0, std::nullopt},
      {"negative length", 1, -3, std::nullopt},
      {"ends inside a line", 1, 2, std::nullopt},
      {"ends after a line, inside the next", 1, 5, std::nullopt},
      {"starts inside a line", 2, 2, std::nullopt},
      {"ends one byte past the file", 4, 5, std::nullopt},
      {"starts past the file", 100, 1, std::nullopt},
      {"huge length", 1, INT32_MAX, std::nullopt},
      {"huge position", INT32_MAX, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    Write("RGLNGPR.DAT", Pointer(c.position, c.length));
    EXPECT_EQ(Text(0), c.expected) << c.what;
  }
}

TEST_F(CraftedLanguageFiles, OnlyAFinalAtOnTheLastLineIsRemoved) {
  struct Case {
    std::vector<std::string> lines;
    LanguageText expected;
  };
  // Only the last character of the last line counts: "a@" before another line keeps its "@", and
  // "a@@" loses just one. The line of 255 characters is the longest that a length byte can
  // describe.
  const Case cases[] = {
      {{"Pause@"}, {"Pause", false}},
      {{"@"}, {"", false}},
      {{"a@", "b"}, {"a@\r\nb", true}},
      {{"a", "b@"}, {"a\r\nb", false}},
      {{"a@@"}, {"a@", false}},
      {{"@a"}, {"@a", true}},
      {{""}, {"", true}},
      {{std::string(255, 'x'), "y"}, {std::string(255, 'x') + "\r\ny", true}},
  };
  for (const Case& c : cases) {
    const std::string bytes = Stored(c.lines);
    Write("RGLNGTX.DAT", bytes);
    Write("RGLNGPR.DAT", Pointer(1, static_cast<int32_t>(bytes.size())));
    EXPECT_EQ(Text(0), c.expected) << c.lines.front();
  }
}

TEST_F(CraftedLanguageFiles, MissingOrShortFilesGiveNoText) {
  Write("RGLNGTX.DAT", Stored({"Hello"}));
  EXPECT_EQ(Text(0), std::nullopt) << "no pointer file";
  // The file is 15 bytes long: record 0 is whole and names the 6 bytes of "Hello" with its length
  // byte, while record 1 lacks its last byte.
  Write("RGLNGPR.DAT", Pointer(1, 6) + Pointer(1, 6).substr(0, 7));  // record 1 cut short
  EXPECT_EQ(Text(0), (LanguageText{"Hello", true}));
  EXPECT_EQ(Text(1), std::nullopt);
  std::filesystem::remove(dir_.path() + "RGLNGTX.DAT");
  // The pointer record is still valid here, so the result comes from the text file alone.
  EXPECT_EQ(Text(0), std::nullopt) << "no text file";
}

TEST_F(CraftedLanguageFiles, TextsLongerThanTheLimitAreNone) {
  // Whole lines of 255 characters up to just past the limit.
  std::string bytes;
  while (bytes.size() <= kLanguageTextMax) AppendStoredLine(&bytes, std::string(255, 'z'));
  Write("RGLNGTX.DAT", bytes);
  // Each stored line takes 256 bytes, so the loop stops at 65536, one byte over the limit. Record
  // 0 names all of it; record 1 leaves out the last line and names 65280 bytes, which fit.
  Write("RGLNGPR.DAT", Pointer(1, static_cast<int32_t>(bytes.size())) +
                           Pointer(1, static_cast<int32_t>(bytes.size() - 256)));
  EXPECT_EQ(Text(0), std::nullopt);
  ASSERT_LE(bytes.size() - 256, kLanguageTextMax);
  ASSERT_TRUE(Text(1).has_value());
  // Each of the 255 lines gives 255 characters plus a two-byte line end, except that none follows
  // the last: 255 * 257 - 2 = 65533.
  EXPECT_EQ(Text(1)->text.size(), (bytes.size() - 256) / 256 * 257 - 2);
}

}  // namespace
}  // namespace ks
