/*
 * Runs the activity log against real files in a temporary directory, with a clock that moves only
 * when told, so whole log contents can be compared byte for byte. The fixture builds the
 * directories, the setup and the expected header, and the tests then open, write and close a visit
 * and read back the shared or the temporary log. They cover the block format, the switches, the
 * treatment of control bytes and long texts, failures at both ends, and several nodes closing
 * together.
 */
#include "door/session/activity_log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <functional>
#include <string>
#include <vector>

#include "common/platform/directory.h"
#include "common/util/failure.h"
#include "common/util/version.h"
#include "door/session/closing_box.h"
#include "tests/fixture/fake_clock.h"
#include "tests/fixture/nodes_at_once.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

// 5 January 1997, 08:04:09, a Sunday.
constexpr int64_t kSunday5Jan1997 = 852451449;
const char kLogName[] = "C:\\KS\\KOVASEND.LOG";

// The log keeps references to the setup, drive map and clock, so log_ is declared after them:
// members are built in order and destroyed in reverse.
class ActivityLogTest : public ::testing::Test {
 protected:
  ActivityLogTest() {
    drives_.Map('C', dir_.path());
    EXPECT_EQ(platform::MakeDirectory(drives_, "C:\\KS"), 0);
    EXPECT_EQ(platform::MakeDirectory(drives_, "C:\\KS\\TEMP"), 0);
    setup_.Set(SetupRec::TempPath, "C:\\KS\\TEMP\\");
    setup_.Set(SetupRec::LogFile, kLogName);
    // All seven switches start at 1, so a test sees every kind unless it turns some off.
    for (int k = 0; k < 7; ++k) setup_.Set(SetupRec::LogCategory(k), 1);
  }

  static LogVisit Visit(int node = 2) {
    LogVisit visit;
    visit.node_number = node;
    visit.operating_system = "Linux v6.01";
    visit.real_name = "Joe Caller";
    visit.name = "JOEY";
    return visit;
  }
  // The header of a visit of Visit(node) at the test's moment.
  static std::string Header(int node = 2) {
    // The first line has neither prefix nor time, because OpenLog writes it with a blank as
    // marker; the two after it carry the '~' prefix. Tests that change the visit's flags or names
    // must adjust this text themselves.
    return std::string("---------- Kovasend ") + VersionText() + " (Node " + std::to_string(node) +
           ") - Sun 5 Jan 1997\r\n"
           "~ 08:04:09 Running with SHARE under Linux v6.01\r\n"
           "~ 08:04:09 User: Joe Caller (JOEY)\r\n";
  }
  std::string Read(const std::string& name) {
    std::string contents;
    EXPECT_EQ(platform::ReadWholeFile(drives_, name, &contents), 0) << name;
    return contents;
  }
  bool Exists(const std::string& name) { return platform::RegularFileExists(drives_, name); }

  fixture::TempDir dir_;
  platform::DriveMap drives_;
  SetupRec setup_;
  fixture::FakeClock clock_{kSunday5Jan1997};
  ActivityLog log_{setup_, drives_, clock_};
};

TEST_F(ActivityLogTest, VisitIsAppendedAsOneBlockAndTheTemporaryLogDeleted) {
  ASSERT_EQ(platform::WriteWholeFile(drives_, kLogName, "earlier visit\r\n"), 0);
  LogVisit visit = Visit();
  visit.auto_upload = visit.auto_download = true;
  log_.OpenLog(visit);
  EXPECT_TRUE(log_.LogOpen());
  EXPECT_TRUE(Exists("C:\\KS\\TEMP\\TEMPLOG.2"));
  // The 350 seconds separate the header's times from those of the later lines, which shows that
  // the clock is read for each line and not once per visit.
  clock_.Advance(5 * 60 * 1000 + 50 * 1000);  // 08:09:59
  log_.LogLine('!', " Program execution halted.");
  log_.LogLine('~', " Exiting with errorlevel 0");
  EXPECT_EQ(log_.CloseAndAppendLog(), 0);
  EXPECT_FALSE(log_.LogOpen());

  EXPECT_EQ(Read(kLogName), "earlier visit\r\n" + Header() +
                                "~ 08:04:09 Run-time parameters information:\r\n"
                                "~ 08:04:09  \xC3-> [/U] Rezu auto-upload mode eanbled\r\n"
                                "~ 08:04:09  \xC3-> [/D] Rezu auto-download mode enabled\r\n"
                                "! 08:09:59 Program execution halted.\r\n"
                                "~ 08:09:59 Exiting with errorlevel 0\r\n"
                                "\r\n");
  EXPECT_FALSE(Exists("C:\\KS\\TEMP\\TEMPLOG.2"));
  // Closed for good: nothing more is written anywhere.
  log_.LogLine('~', " too late");
  // A second close returns 0 and appends nothing, so the text logged in between cannot reach the
  // file.
  EXPECT_EQ(log_.CloseAndAppendLog(), 0);
  EXPECT_EQ(Read(kLogName).find("too late"), std::string::npos);
}

// The stale text must vanish because opening empties the temporary log. No shared log exists
// beforehand, so the append has to create it.
TEST_F(ActivityLogTest, LogFileIsCreatedAndOlderTemporaryLogReplaced) {
  ASSERT_EQ(platform::WriteWholeFile(drives_, "C:\\KS\\TEMP\\TEMPLOG.2", "stale lines\r\n"), 0);
  LogVisit visit = Visit();
  visit.share_loaded = false;
  log_.OpenLog(visit);
  EXPECT_EQ(log_.CloseAndAppendLog(), 0);
  std::string header = Header();
  // The search includes SHARE to find the right place, but only the four letters of "with" are
  // replaced.
  header.replace(header.find("with SHARE"), 4, "without");
  EXPECT_EQ(Read(kLogName), header + "\r\n");
}

TEST_F(ActivityLogTest, EachKindFollowsItsOwnSwitch) {
  const std::string kinds = ":#-!=?+";
  // Eight rounds on the same log object: one with every switch at 0, then one for each kind alone.
  // This also shows that a closed log can be opened again and that switches changed after
  // construction take effect.
  for (int on = -1; on < 7; ++on) {  // -1: every switch 0
    for (int k = 0; k < 7; ++k) setup_.Set(SetupRec::LogCategory(k), k == on ? 1 : 0);
    // Visits are appended, so the previous round's log must go before the contents can be compared
    // whole.
    if (Exists(kLogName)) {
      ASSERT_EQ(platform::DeleteFile(drives_, kLogName), 0);
    }
    log_.OpenLog(Visit());
    for (char kind : kinds) log_.LogLine(kind, " kind line");
    log_.LogLine('~', " Exiting with errorlevel 0");
    ASSERT_EQ(log_.CloseAndAppendLog(), 0);

    std::string expected = Header();
    if (on >= 0) expected += std::string{kinds[on], ' '} + "08:04:09 kind line\r\n";
    expected += "~ 08:04:09 Exiting with errorlevel 0\r\n\r\n";
    EXPECT_EQ(Read(kLogName), expected) << "switch on: " << on;
  }
}

TEST_F(ActivityLogTest, ControlBytesAreWrittenAsQuestionMarks) {
  LogVisit visit = Visit();
  // If the line end in this name were written as it stands, the rest would look like a log line of
  // its own.
  visit.real_name = "Evil\r\n~ 00:00:00 Forged";
  log_.OpenLog(visit);
  // The explicit length of 11 is needed because the text contains a zero byte, where a plain C
  // string would end. Byte E9 is above 127 and must come through unchanged.
  log_.LogLine('+', std::string(" a\x1b[2J\x7f\x01\x00z\xE9", 11));
  ASSERT_EQ(log_.CloseAndAppendLog(), 0);
  std::string text = Read(kLogName);
  EXPECT_NE(text.find("~ 08:04:09 User: Evil??~ 00:00:00 Forged (JOEY)\r\n"), std::string::npos);
  EXPECT_NE(text.find("+ 08:04:09 a?[2J???z\xE9\r\n"), std::string::npos);
  // Every line end in the block is one the log wrote.
  size_t lines = 0;
  for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  // Three header lines, the '+' line and the closing empty line; a line end let through from the
  // name would make six.
  EXPECT_EQ(lines, 5u);
}

TEST_F(ActivityLogTest, TextIsCutToTheLengthOfATextLine) {
  log_.OpenLog(Visit());
  log_.LogLine('=', " " + std::string(400, 'x'));
  ASSERT_EQ(log_.CloseAndAppendLog(), 0);
  std::string text = Read(kLogName);
  // The time takes 8 characters and the blank 1, so 246 of the 400 letters fit into 255.
  EXPECT_NE(text.find("= 08:04:09 " + std::string(246, 'x') + "\r\n"), std::string::npos);
}

TEST_F(ActivityLogTest, TemporaryLogThatCannotBeCreatedIsUnrecoverable) {
  setup_.Set(SetupRec::TempPath, "C:\\KS\\MISSING\\");
  EXPECT_THROW(log_.OpenLog(Visit()), DosFailure);
  // Creation failed before the log counted as open, so closing has nothing to append and returns
  // 0.
  EXPECT_FALSE(log_.LogOpen());
  log_.LogLine('~', " nothing");  // no log open: no effect
  EXPECT_EQ(log_.CloseAndAppendLog(), 0);
}

TEST_F(ActivityLogTest, FailedAppendClosesTheLogButKeepsTheVisit) {
  // The temporary directory is still valid, so the visit is written normally and only the append
  // to the shared log fails.
  setup_.Set(SetupRec::LogFile, "C:\\KS\\MISSING\\KOVASEND.LOG");
  log_.OpenLog(Visit());
  log_.LogLine('-', " Sending packet");
  EXPECT_NE(log_.CloseAndAppendLog(), 0);
  EXPECT_FALSE(log_.LogOpen());
  // The closing empty line is present because it is written before the append is tried.
  EXPECT_EQ(Read("C:\\KS\\TEMP\\TEMPLOG.2"), Header() + "- 08:04:09 Sending packet\r\n\r\n");
}

TEST_F(ActivityLogTest, NodesEndingAtOnceAppendWholeBlocks) {
  // Visits of about a megabyte each, so that the appends overlap in time.
  constexpr int kNodes = 4;
  constexpr int kLines = 20000;
  auto line = [](int node, int n) {
    return " node " + std::to_string(node) + " line " + std::to_string(n) + std::string(40, '.');
  };
  const std::vector<int> statuses =
      fixture::RunNodesAtOnce(kNodes, [&](int index, const std::function<void()>& wait_for_start) {
        const int node = index + 1;
        // Each node builds its own log object, with its own file handle and offset, and the node
        // number gives it a temporary file of its own.
        ActivityLog log(setup_, drives_, clock_);
        log.OpenLog(Visit(node));
        for (int n = 0; n < kLines; ++n) log.LogLine('+', line(node, n));
        // Every node waits here until all have their visits ready.
        wait_for_start();
        return log.CloseAndAppendLog() == 0;
      });
  for (int status : statuses) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  std::vector<std::string> visits;
  for (int node = 1; node <= kNodes; ++node) {
    std::string visit = Header(node);
    for (int n = 0; n < kLines; ++n) visit += "+ 08:04:09" + line(node, n) + "\r\n";
    visits.push_back(visit + "\r\n");
    EXPECT_FALSE(Exists("C:\\KS\\TEMP\\TEMPLOG." + std::to_string(node)));
  }
  // The log must be the visits whole, one after another, each once.
  const std::string text = Read(kLogName);
  // Nodes may finish in any order, so each step looks for an unused visit that matches in full at
  // the present offset. Visits differ by node number in their header, so at most one can match.
  std::vector<bool> seen(kNodes, false);
  size_t at = 0;
  for (int block = 0; block < kNodes; ++block) {
    int found = -1;
    for (int v = 0; v < kNodes; ++v) {
      if (!seen[v] && text.compare(at, visits[v].size(), visits[v]) == 0) found = v;
    }
    ASSERT_GE(found, 0) << "no whole visit at offset " << at;
    seen[found] = true;
    at += visits[found].size();
  }
  // Text left over after the four blocks would mean a repeated or torn write.
  EXPECT_EQ(at, text.size());
}

// Hour, minute and second below ten check the zero padding, and the second date checks that the
// day has none. FieldsOf takes milliseconds, hence the factor of 1000.
TEST(LogDateTime, TimeAndDateTexts) {
  platform::LocalTime t;
  t.year = 2024;
  t.month = 12;
  t.day = 31;
  t.weekday = 2;
  t.hour = 7;
  t.minute = 5;
  t.second = 0;
  EXPECT_EQ(TimeText(t), "07:05:00");
  EXPECT_EQ(DateText(t), "Tue 31 Dec 2024");
  platform::LocalTime sunday = fixture::FakeClock::FieldsOf(kSunday5Jan1997 * 1000);
  EXPECT_EQ(TimeText(sunday), "08:04:09");
  EXPECT_EQ(DateText(sunday), "Sun 5 Jan 1997");
}

}  // namespace
}  // namespace ks
