/*
 * Checks a converter that merges three old setup files into one new SETUP.KS, and does so in two
 * ways. The SetconvRunTest cases call RunSetconv in this process, with a list of keys and a drive
 * map that points C at a temporary directory. The SetconvProgramTest cases start the built
 * executable and feed the keys through its standard input. Both groups write their inputs first,
 * run, and then compare the exit code, the transcript and the files left in the directory. The
 * expected bytes come from ConvertSetup itself, so the subject here is the dialogue and the file
 * handling, not the field-by-field conversion.
 */
#include "setconv/setconv.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "common/platform/dos_path.h"
#include "setconv/convert_setup.h"
#include "tests/fixture/run_program.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

namespace fs = std::filesystem;
using fixture::TempDir;

// Fills the string from a linear congruential generator, so a seed gives the same bytes on each
// run. The arithmetic is unsigned because it must wrap on overflow. OldFiles gives its three
// members different seeds, so bytes taken from the wrong file show up as a mismatch.
std::string Pattern(size_t length, unsigned seed) {
  std::string bytes(length, '\0');
  unsigned x = seed * 2654435761u + 7;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    // Uses bits 16 to 23 because the low bits of such a generator repeat quickly: multiplier and
    // increment are both odd, so the lowest bit merely alternates.
    c = static_cast<char>((x >> 16) & 0xFF);
  }
  return bytes;
}

// Must return void, since ASSERT_TRUE returns from the function it stands in. A failure therefore
// ends this helper but not the test that called it.
void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string, so a missing file and an empty one look
  // the same here.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file of a directory by name, with its bytes.
std::map<std::string, std::string> Contents(const fs::path& dir) {
  // Keyed by name, so the order in which the directory is listed does not matter. Names keep their
  // case: setup.ks and SETUP.KS are two entries.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir))
    files[entry.path().filename().string()] =
        entry.is_regular_file() ? ReadFile(entry.path()) : "<directory>";
  return files;
}

// The old setup files, written under the given names.
struct OldFiles {
  // These are the smallest sizes the converter takes: 1935 bytes of setup, and 10 records of 145
  // bytes, 1450 in all, for each of the other two. One byte less is an error, as the short-file
  // cases below show.
  std::string setup = Pattern(1935, 1);
  std::string archivers = Pattern(10 * 145, 2);
  std::string protocols = Pattern(10 * 145, 3);

  void Write(const fs::path& dir, const char* setup_name = "SETUP.KS",
             const char* archiver_name = "ARCHIVER.KS",
             const char* protocol_name = "PROTOCOL.KS") const {
    WriteFile(dir / setup_name, setup);
    WriteFile(dir / archiver_name, archivers);
    WriteFile(dir / protocol_name, protocols);
  }

  // What the conversion must write.
  std::string Converted() const {
    std::vector<ArchiverRec> a;
    std::vector<ProtocolRec> p;
    // Record i starts at i * 145, so the tenth covers bytes 1305 to 1449. Anything after that is
    // left out, which lets a longer file serve as input with the same expected result.
    for (size_t i = 0; i < 10; ++i) {
      a.emplace_back(std::string_view(archivers).substr(i * 145, 145));
      p.emplace_back(std::string_view(protocols).substr(i * 145, 145));
    }
    // The bytes are copied into a string while the temporary returned by ConvertSetup still lives;
    // it is gone at the end of this statement.
    return std::string(ConvertSetup(OldSetupRec(setup), a, p).view());
  }
};

// Both texts start with the question itself. Matched with ends_with, they also show that no key
// was echoed and that nothing was printed between question and outcome or after it.
constexpr char kAborted[] = "Proceed? [Yes]: \r\n\r\nAborted.\r\n";
constexpr char kSuccess[] =
    "Proceed? [Yes]: \r\n\r\nConversion from WIDEBETA1 to WIDEBETA2 completed "
    "successfully.\r\n\r\n";

// ---- The program flow, in this process -------------------------------------

class TranscriptView : public ScreenView {
 public:
  void Present(const platform::ScreenCells&, int, int) override {}
  void Transcript(std::string_view text) override { text_ += text; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

class FakeKeys : public KeySource {
 public:
  explicit FakeKeys(std::vector<int> keys) : keys_(keys.begin(), keys.end()) {}
  int NextKey() override {
    // -1 stands for the end of the input, which the program has to take as a No. It also keeps a
    // run with too few keys from waiting for more.
    if (keys_.empty()) return -1;
    int key = keys_.front();
    keys_.pop_front();
    return key;
  }

 private:
  std::deque<int> keys_;
};

// Runs the program flow on the files of `dir`, reached as drive C.
struct InProcess {
  TranscriptView view;
  // Holds a pointer to view, so view has to be declared first: it is then built before the screen
  // and destroyed after it.
  LocalScreen screen{&view};

  // Returns the exit code. The transcript grows in view with each call, so the tests make a new
  // InProcess for every run.
  int Run(const fs::path& dir, std::vector<int> keys) {
    platform::DriveMap drives;
    drives.Map('C', dir.string());
    FakeKeys source(std::move(keys));
    return RunSetconv(screen, source, drives, "C:\\");
  }
  const std::string& transcript() const { return view.text(); }
};

TEST(SetconvRunTest, BannerIsAFiveLineBoxWithTheTitleOnItsSecondLine) {
  TempDir dir;
  OldFiles().Write(dir.path());
  InProcess run;
  EXPECT_EQ(run.Run(dir.path(), {'N'}), 0);
  const std::string& transcript = run.transcript();
  std::string title = " SETCONV - Kovasend v1.00.wb1 -> v1.00.wb2 conversion utility";
  // 77 columns of title and one border character on either side make the 79 columns that the other
  // box lines are checked for.
  title.resize(77, ' ');
  std::vector<std::string> lines;
  size_t start = 1;  // after the form feed of the cleared screen
  ASSERT_EQ(transcript.substr(0, 1), "\f");
  // Takes six lines: the five of the box and the empty one below it. Afterwards start is the
  // offset of the first byte of the warning, where the last comparison begins.
  for (int i = 0; i < 6; ++i) {
    size_t end = transcript.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(transcript.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(lines[1], "\xDB" + title + "\xDB");
  for (int i : {0, 2, 3, 4}) {
    EXPECT_EQ(lines[static_cast<size_t>(i)].size(), 79u) << i;
    EXPECT_EQ(lines[static_cast<size_t>(i)].front(), '\xDB') << i;
    EXPECT_EQ(lines[static_cast<size_t>(i)].back(), '\xDB') << i;
  }
  EXPECT_EQ(lines[5], "");  // a line end after the box
  // The title is white on blue between a light blue and a dark grey border.
  EXPECT_EQ(run.screen.At(1, 2).attribute, 0x19);
  // At takes the column and then the row, both counted from 1. Column 1 is the border and column 2
  // the leading blank of the title, so its S stands in column 3. The high digit of the attribute
  // is the background and the low digit the text colour.
  EXPECT_EQ(run.screen.At(3, 2), (ScreenCell{'S', 0x1F}));
  EXPECT_EQ(run.screen.At(79, 2), (ScreenCell{0xDB, 0x18}));
  EXPECT_EQ(transcript.substr(start),
            "WARNING - You should only run this utility once, and then delete it.  Running\r\n"
            "it on an already-converted setup could cause you to lose your system settings.\r\n"
            "\r\n" +
                std::string(kAborted));
}

TEST(SetconvRunTest, AnswerKeys) {
  OldFiles old;
  struct Case {
    const char* name;
    std::vector<int> keys;
    bool converts;
  };
  const Case cases[] = {
      {"Enter", {'\r'}, true},
      {"lower-case y", {'y'}, true},
      {"other keys are ignored", {'x', '1', ' ', 'Y'}, true},
      {"lower-case n", {'q', 'n'}, false},
      // Shift-F6 and keypad plus arrive as 0 and scan codes 89 ('Y') and 78
      // ('N'); neither half of an extended key answers.
      {"extended keys are no answer", {0, 89, 0, 78, 'N'}, false},
      {"extended keys are no answer", {0, 78, 'Y'}, true},
      {"input ends without an answer", {'x'}, false},
      {"no input at all", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    old.Write(dir.path());
    auto before = Contents(dir.path());
    InProcess run;
    // Declining is not an error, so the exit code is 0 in both branches and the directory and
    // transcript have to tell them apart.
    EXPECT_EQ(run.Run(dir.path(), c.keys), 0);
    if (c.converts) {
      // Comparing the whole map also shows that the archiver and protocol files and the SETUP.$$T
      // backup are gone.
      EXPECT_EQ(Contents(dir.path()),
                (std::map<std::string, std::string>{{"SETUP.KS", old.Converted()}}));
      EXPECT_TRUE(run.transcript().ends_with(kSuccess));
    } else {
      EXPECT_EQ(Contents(dir.path()), before);
      EXPECT_TRUE(run.transcript().ends_with(kAborted));
    }
  }
}

// Every input is checked before anything is renamed: a bad file leaves all
// three files exactly as they were.
TEST(SetconvRunTest, ShortInputFileIsAnErrorAndChangesNothing) {
  struct Case {
    size_t setup_size, archiver_size, protocol_size;
    const char* message;
  };
  // The first case is 1449 bytes, one short of ten records. In the second both record files are
  // empty but ARCHIVER.KS alone is reported, so the first bad file ends the check.
  const Case cases[] = {
      {1935, 9 * 145 + 144, 1450, "Error in ARCHIVER.KS"},
      {1935, 0, 0, "Error in ARCHIVER.KS"},
      {1935, 1450, 9 * 145, "Error in PROTOCOL.KS"},
      {1934, 1450, 1450, "Error in SETUP.KS"},
      {0, 1450, 1450, "Error in SETUP.KS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    OldFiles old;
    old.setup.resize(c.setup_size);
    old.archivers.resize(c.archiver_size);
    old.protocols.resize(c.protocol_size);
    old.Write(dir.path());
    auto before = Contents(dir.path());
    InProcess run;
    EXPECT_EQ(run.Run(dir.path(), {'Y'}), 1);
    EXPECT_TRUE(run.transcript().ends_with(
        "Proceed? [Yes]: \r\n\r\nError: " + std::string(c.message) + "\r\n\r\n"))
        << run.transcript();
    EXPECT_EQ(Contents(dir.path()), before);
  }
}

TEST(SetconvRunTest, LeftoverSetupBackupIsNeverOverwritten) {
  TempDir dir;
  OldFiles().Write(dir.path());
  // Stored in lower case while the message names SETUP.$$T: the search for a leftover backup must
  // ignore case.
  WriteFile(fs::path(dir.path()) / "setup.$$t", "the sysop's only copy");
  auto before = Contents(dir.path());
  InProcess run;
  EXPECT_EQ(run.Run(dir.path(), {'Y'}), 1);
  EXPECT_TRUE(
      run.transcript().ends_with("Error: SETUP.$$T already exists in current directory\r\n\r\n"));
  EXPECT_EQ(Contents(dir.path()), before);
}

TEST(SetconvRunTest, FailedWriteOfTheNewSetupIsAnErrorAndKeepsTheOldFiles) {
  TempDir dir;
  OldFiles old;
  old.Write(dir.path());
  // Once SETUP.KS is renamed, the name finds this directory: it can be neither
  // created nor renamed back onto.
  fs::create_directory(fs::path(dir.path()) / "setup.ks");
  InProcess run;
  EXPECT_EQ(run.Run(dir.path(), {'Y'}), 1);
  const std::string& transcript = run.transcript();
  // Searched for anywhere in the transcript because a second error follows it: after the failed
  // write the program tries to undo its rename, and the same directory blocks that too.
  EXPECT_NE(transcript.find("Error: Unable to write SETUP.KS (DOS error 5)\r\n\r\n"),
            std::string::npos);
  EXPECT_TRUE(transcript.ends_with(
      "Error: Unable to rename SETUP.$$T back to SETUP.KS (DOS error 5)\r\n\r\n"));
  EXPECT_EQ(transcript.find("completed successfully"), std::string::npos);
  // The old setup survives under its backup name and the two other inputs are still there, so
  // nothing may be deleted before the new file is written. The test needs a file system that tells
  // setup.ks from SETUP.KS.
  EXPECT_EQ(Contents(dir.path()), (std::map<std::string, std::string>{
                                      {"SETUP.$$T", old.setup},
                                      {"ARCHIVER.KS", old.archivers},
                                      {"PROTOCOL.KS", old.protocols},
                                      {"setup.ks", "<directory>"},
                                  }));
}

// ---- The real program --------------------------------------------------------

class SetconvProgramTest : public ::testing::Test {
 protected:
  // work_ is built from root_, so root_ must stay declared before it.
  SetconvProgramTest() : work_(root_.path() + "work") { fs::create_directory(work_); }
  const fs::path& work() const { return work_; }

  // Runs setconv in the work directory with `keys` as its standard input;
  // the transcript is its standard output.
  int Run(const std::string& keys, const std::string& console = "") {
    fixture::RunOptions options;
    // Removes what the shell running the tests may have set, so that a run depends on nothing but
    // its arguments.
    options.unset_env = {"KOVASEND_CONSOLE", "KOVASEND_DRIVES"};
    if (!console.empty()) options.env["KOVASEND_CONSOLE"] = console;
    options.cwd = work_.string();
    options.input = keys;
    fixture::RunResult result = fixture::RunProgram(KOVASEND_BUILD_DIR "/setconv", options);
    // Holds for runs that exit with 1 as well: the program's error messages belong in the
    // transcript.
    EXPECT_EQ(result.errors, "");
    transcript_ = result.output;
    return result.exit_code;
  }
  const std::string& transcript() const { return transcript_; }

  TempDir root_;
  fs::path work_;
  OldFiles old_;
  std::string transcript_;
};

TEST_F(SetconvProgramTest, MissingFileIsNamedAndEndsWithExitCode1) {
  struct Case {
    std::vector<const char*> present;
    const char* message;
  };
  const Case cases[] = {
      {{"ARCHIVER.KS", "PROTOCOL.KS"}, "SETUP.KS not found in current directory"},
      {{"SETUP.KS", "PROTOCOL.KS"}, "ARCHIVER.KS not found in current directory"},
      {{"SETUP.KS", "ARCHIVER.KS"}, "PROTOCL.KS not found in current directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The cases share one fixture object, so the directory is emptied by hand between them.
    fs::remove_all(work());
    fs::create_directory(work());
    // 1935 bytes are enough for any of the three files, so the missing one is the sole reason to
    // fail.
    for (const char* name : c.present) WriteFile(work() / name, Pattern(1935, 4));
    auto before = Contents(work());
    EXPECT_EQ(Run("Y"), 1);
    EXPECT_TRUE(transcript().ends_with("\r\n\r\nError: " + std::string(c.message) + "\r\n\r\n"))
        << transcript();
    EXPECT_EQ(transcript().find("Proceed?"), std::string::npos);
    EXPECT_EQ(Contents(work()), before);
  }
}

TEST_F(SetconvProgramTest, AnsweringNoChangesNothing) {
  old_.Write(work());
  auto before = Contents(work());
  EXPECT_EQ(Run("N"), 0);
  EXPECT_TRUE(transcript().ends_with(kAborted)) << transcript();
  EXPECT_EQ(Contents(work()), before);
}

TEST_F(SetconvProgramTest, EndOfInputDeclinesAndChangesNothing) {
  old_.Write(work());
  auto before = Contents(work());
  EXPECT_EQ(Run(""), 0);
  EXPECT_TRUE(transcript().ends_with(kAborted)) << transcript();
  EXPECT_EQ(Contents(work()), before);
}

TEST_F(SetconvProgramTest, AnsweringYesConvertsAndDeletesTheOldFiles) {
  old_.archivers = Pattern(12 * 145, 5);  // records 11 and 12 are not used
  // Mixed-case names must be found as well, and the result is still written as SETUP.KS.
  old_.Write(work(), "setup.ks", "Archiver.Ks", "protocol.KS");
  EXPECT_EQ(Run("Y"), 0);
  EXPECT_TRUE(transcript().ends_with(kSuccess)) << transcript();
  auto after = Contents(work());
  ASSERT_EQ(after.size(), 1u);
  // Asserted before the lookups below, because operator[] would add an empty entry for a missing
  // name.
  ASSERT_EQ(after.count("SETUP.KS"), 1u);
  EXPECT_EQ(after["SETUP.KS"].size(), 5575u);
  EXPECT_EQ(after["SETUP.KS"], old_.Converted());
}

// A console file has no keys of its own: the answer comes from standard input.
TEST_F(SetconvProgramTest, ConsoleFileTakesTheAnswerFromStandardInput) {
  old_.Write(work());
  // Lies beside the work directory, not in it, so it does not turn up in Contents(work()).
  std::string console = root_.path() + "console.txt";
  EXPECT_EQ(Run("Y", console), 0);
  std::ifstream in(console, std::ios::binary);
  // The extra parentheses keep this line from being parsed as the declaration of a function.
  std::string shown((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(shown.ends_with(kSuccess)) << shown;
  EXPECT_EQ(Contents(work()).count("SETUP.KS"), 1u);
}

TEST_F(SetconvProgramTest, ShortArchiverFileIsAnErrorAndKeepsTheSetup) {
  old_.archivers.resize(9 * 145);
  old_.Write(work());
  auto before = Contents(work());
  EXPECT_EQ(Run("Y"), 1);
  EXPECT_TRUE(transcript().ends_with("\r\n\r\nError: Error in ARCHIVER.KS\r\n\r\n"))
      << transcript();
  EXPECT_EQ(Contents(work()), before);
}

}  // namespace
}  // namespace ks
