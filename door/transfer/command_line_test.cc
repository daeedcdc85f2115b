/*
 * Checks the text and the words of the command line builder against templates with known values.
 * The fixture maps drive C: to a temporary directory, so expected native names are put together
 * from that directory at run time. The fixture's tests go through Build, which reads values_ at
 * the call; a test that needs another value changes it first. The last test covers the macro-free
 * builder alone.
 */
#include "door/transfer/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/platform/directory.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

namespace fs = std::filesystem;

class CommandLineTest : public ::testing::Test {
 protected:
  CommandLineTest() {
    fs::create_directories(c_ + "RG");
    fs::create_directories(c_ + "KS/TEMP/3");
    drives_ = platform::DriveMap::Parse("C=" + c_);
    values_.line_speed = 38400;
    values_.door_sys_speed = 57600;
    values_.node_text_c = "CTEXT";
    values_.node_text_e = "ETEXT";
    values_.renegade_path = "C:\\RG\\";
    values_.node_number = 3;
    values_.com_port = 2;
  }

  CommandLine Build(std::string_view command, const FileArguments& files = {},
                    std::string_view prefix = "") {
    return BuildCommandLine(drives_, prefix, command, values_, files);
  }
  // Drops the expand flags; a test that needs them reads line.words itself.
  static std::vector<std::string> Texts(const CommandLine& line) {
    std::vector<std::string> texts;
    for (const platform::CommandWord& word : line.words) texts.push_back(word.text);
    return texts;
  }

  fixture::TempDir dir_;
  // Initialized from dir_, so dir_ must stay declared above it. The trailing slash matters, as
  // names are appended directly.
  std::string c_ = dir_.path() + "c/";
  platform::DriveMap drives_;
  MacroValues values_;
};

TEST_F(CommandLineTest, EveryMacroHasItsValue) {
  FileArguments files{"C:\\KS\\TEMP\\3\\SEND.ZIP", "C:\\KS\\TEMP\\3\\PKT.ZIP",
                      "C:\\KS\\TEMP\\3\\*.*"};
  struct Case {
    const char* command;
    // A std::string, since expected names include the temporary directory of the run.
    std::string text;
  };
  // In the mixed case "%%N" gives "%3": the first percent is followed by a percent, which is no
  // code, so it stays, and the second then pairs with N.
  const Case cases[] = {
      {"%A", "38400"},
      {"%B", "57600"},
      {"%C", "CTEXT"},
      {"%D", c_ + "KS/TEMP/3/SEND.ZIP"},
      {"%E", "ETEXT"},
      {"%F", c_ + "KS/TEMP/3/PKT.ZIP"},
      {"%I", c_ + "KS/TEMP/3/*.*"},
      {"%M", c_ + "RG/"},
      {"%N", "3"},
      {"%P", "2"},
      // Upper case only; any other code, and a lone "%", stay.
      {"%c %f %X %%N %", "%c %f %X %3 %"},
      {"-o%F twice: %F", "-o" + c_ + "KS/TEMP/3/PKT.ZIP twice: " + c_ + "KS/TEMP/3/PKT.ZIP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    CommandLine line = Build(c.command, files);
    EXPECT_EQ(line.text, c.text);
    EXPECT_EQ(line.error, 0);
  }
}

TEST_F(CommandLineTest, TheLocalSessionKeepsTheDropFileRate) {
  values_.line_speed = 0;
  EXPECT_EQ(Build("dsz port %P speed %A/%B").text, "dsz port 2 speed 0/57600");
}

TEST_F(CommandLineTest, PrefixIsJoinedByPlainConcatenation) {
  CommandLine line = Build("zip -jq %F %I", {"", "/p/PKT.ZIP", "/w/*.*"}, "/usr/bin/");
  EXPECT_EQ(line.text, "/usr/bin/zip -jq /p/PKT.ZIP /w/*.*");
  EXPECT_EQ(Texts(line), (std::vector<std::string>{"/usr/bin/zip", "-jq", "/p/PKT.ZIP", "/w/*.*"}));
}

TEST_F(CommandLineTest, AValueIsOneWordAndOnlyTheMaskMayExpand) {
  // The mask after the first %D stays open to expansion, which shows that the flag is cleared
  // between words. The word from -x%F is closed although only part of it is a macro value.
  CommandLine line =
      Build("sz  %D %I -x%F %D", {"/files/my file?.zip", "/w/a b.zip", "/w/in box/*.*"});
  EXPECT_EQ(Texts(line), (std::vector<std::string>{"sz", "/files/my file?.zip", "/w/in box/*.*",
                                                   "-x/w/a b.zip", "/files/my file?.zip"}));
  std::vector<bool> expand;
  for (const platform::CommandWord& word : line.words) expand.push_back(word.expand);
  EXPECT_EQ(expand, (std::vector<bool>{true, false, true, false, false}));
}

TEST_F(CommandLineTest, AnEmptyValueLeavesNoEmptyArgument) {
  // Pack has no %D.
  CommandLine line = Build("zip %D -q %F %I", {"", "/p/PKT.ZIP", "*.*"});
  // Both blanks around the empty %D stay in the text; only the words lose the gap.
  EXPECT_EQ(line.text, "zip  -q /p/PKT.ZIP *.*");
  EXPECT_EQ(Texts(line), (std::vector<std::string>{"zip", "-q", "/p/PKT.ZIP", "*.*"}));
}

TEST_F(CommandLineTest, InsertedValuesAreNeverScannedAgain) {
  values_.node_text_c = "%F";
  // If the value of %C were scanned again, the line would end in "/x".
  CommandLine line = Build("send %D %C", {"/files/100%N%F.zip", "/x", ""});
  EXPECT_EQ(line.text, "send /files/100%N%F.zip %F");
}

TEST_F(CommandLineTest, NamesBecomeAbsoluteNativeNames) {
  // A relative name with a directory part is taken from the door's
  // directory; a bare mask is for the program to match.
  CommandLine line = Build("unzip %F %I", {"", "UP\\REPLY.ZIP", "*.*"});
  EXPECT_EQ(Texts(line), (std::vector<std::string>{
                             "unzip", platform::CurrentDirectory() + "UP/REPLY.ZIP", "*.*"}));
  // A drive that is not mapped has no native name.
  EXPECT_EQ(Build("unzip %F", {"", "Q:\\REPLY.ZIP", ""}).error, 3);
}

TEST_F(CommandLineTest, TheTextIsCutButTheArgumentsAreWhole) {
  // The leading slash makes the name absolute, so no directory is added. The full line has 3 + 301
  // = 304 characters and is cut to 255, while the word keeps its 301.
  std::string long_name = "/" + std::string(300, 'x');
  CommandLine line = Build("sz %D", {long_name, "", ""});
  EXPECT_EQ(line.text.size(), 255u);
  EXPECT_EQ(Texts(line), (std::vector<std::string>{"sz", long_name}));
}

TEST(PlainCommandLineTest, SplitsAtBlanks) {
  CommandLine line = PlainCommandLine("/bin/sh -c  x");
  EXPECT_EQ(line.text, "/bin/sh -c  x");
  // Ends the test on a wrong count, before words[2] could be read out of range.
  ASSERT_EQ(line.words.size(), 3u);
  EXPECT_EQ(line.words[2].text, "x");
}

}  // namespace
}  // namespace ks
