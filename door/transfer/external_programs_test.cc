/*
 * Runs Pack, Unpack, Send and Receive against real child processes: zip and unzip, small shell
 * scripts, and rz and sz. The base fixture sets up one archiver and one protocol entry, a terminal
 * rig, and a stage whose callbacks record log lines and count console hand-overs. A test runs an
 * operation, then reads back what the caller saw, the local screen, the log or the files. The
 * derived fixture adds a socket pair so that a second program can play the caller's end. Output
 * and log pile up within a test, so loops clear them between runs.
 */
#include "door/transfer/external_programs.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/fixture/temp_dir.h"
#include "tests/fixture/terminal_rig.h"

namespace ks {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF pairs as written. A missing file reads as an empty string, so comparing
// with non-empty contents also proves that the file exists.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

class ExternalProgramsTest : public ::testing::Test {
 protected:
  ExternalProgramsTest() {
    fs::create_directories(work_);
    fs::create_directories(out_);
    SetArchiver("zip -jq %F %I", "unzip -oq %F %I", 0);
    setting_.work_dir = work_;
  }

  // Slots count from 1 while the index in the user record counts from 0, so an untouched
  // door_user_ selects this entry. A later call replaces the entry, and setting_ sees the change.
  void SetArchiver(const std::string& pack, const std::string& unpack, uint8_t success_code) {
    ArchiverRec entry;
    entry.Set(ArchiverRec::Key, 'Z');
    entry.Set(ArchiverRec::Name, "ZIP");
    entry.Set(ArchiverRec::PackCommand, pack);
    entry.Set(ArchiverRec::UnpackCommand, unpack);
    entry.Set(ArchiverRec::SuccessCode, success_code);
    setup_.SetArchiver(1, entry);
  }
  void SetProtocol(const std::string& send, const std::string& receive, uint8_t success_code) {
    ProtocolRec entry;
    entry.Set(ProtocolRec::Key, 'Z');
    entry.Set(ProtocolRec::Name, "Zmodem");
    entry.Set(ProtocolRec::SendCommand, send);
    entry.Set(ProtocolRec::ReceiveCommand, receive);
    entry.Set(ProtocolRec::SuccessCode, success_code);
    setup_.SetProtocol(1, entry);
  }
  // A shell script in the output directory.
  std::string Script(const std::string& name, const std::string& body) {
    // The temporary stream closes at the end of the statement, so the script is complete and no
    // longer open for writing when it is started. Writing the same name again replaces the body.
    std::string path = out_ + name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }
  // The release and reclaim counters are not reset and keep running across a test.
  void Forget() {
    rig_.line->ClearSent();
    rig_.view.Clear();
    log_.clear();
  }
  // Compares the whole entry, marker included: the marker '-' and the text " DOS exit code = 0"
  // match as "- DOS exit code = 0".
  bool Logged(const std::string& line) const {
    return std::find(log_.begin(), log_.end(), line) != log_.end();
  }
  // Rows come without trailing blanks, so a searched text that ends in a newline also proves that
  // nothing follows it on its row.
  std::string Screen() const {
    std::string text;
    for (int row = 1; row <= kScreenRows; ++row) text += rig_.Row(row) + "\n";
    return text;
  }

  // Declaration order matters here: work_ and out_ are built from dir_, stage_ from the rig,
  // drives and counters, and setting_ from the records above it. Moving one of these above what it
  // uses would read a member before its construction.
  fixture::TempDir dir_;
  std::string work_ = dir_.path() + "work/";
  std::string out_ = dir_.path() + "out/";
  fixture::TerminalRig rig_;
  platform::DriveMap drives_;
  std::vector<std::string> log_;  // marker and text
  int releases_ = 0;
  int reclaims_ = 0;
  ProgramStage stage_{rig_.terminal,
                      rig_.screen,
                      rig_.clock,
                      drives_,
                      [this](char marker, std::string_view text) {
                        log_.push_back(std::string(1, marker) + std::string(text));
                      },
                      [this] { ++releases_; },
                      [this] { ++reclaims_; }};
  SetupRec setup_;
  HostConfigRec host_config_{GenerationA()};
  HostNodeRec host_node_{GenerationA()};
  DoorUserRec door_user_;
  // The last initialiser leaves the line null, so protocols run as for a local caller until a test
  // sets one.
  TransferSetting setting_{setup_, host_config_, host_node_, door_user_, 38400, "", {}, {}};
};

TEST_F(ExternalProgramsTest, ZipPacksTheWorkDirectoryAndUnzipUnpacksIt) {
  // The three files cover a longer run of data, a CR LF pair that must survive the round trip, and
  // a name that would break if it were split at its blanks.
  std::ofstream(work_ + "MESSAGES.DAT") << std::string(5000, 'm');
  std::ofstream(work_ + "CONTROL.DAT") << "control\r\n";
  std::ofstream(work_ + "my notes.txt") << "a name with a blank";
  std::string packet = out_ + "KOVA.QWK";

  ASSERT_TRUE(Pack(stage_, setting_, packet, work_ + "*.*"));
  EXPECT_TRUE(fs::exists(packet));
  EXPECT_EQ(releases_, 1) << "the console is handed to the program";
  EXPECT_EQ(reclaims_, 1) << "and taken back";
  EXPECT_TRUE(Contains(rig_.Sent(), "Archiving packet with ZIP"));
  // The spelling has to match the door's own failure text, which the exit code test finds on
  // failing runs. With any other spelling this check would pass whatever happened.
  EXPECT_FALSE(Contains(rig_.Sent(), "unsucessfull"));
  // Comparing the whole log fixes the order of the entries and shows that the wildcard is logged
  // as it was given.
  EXPECT_EQ(log_, (std::vector<std::string>{
                      "- Executing \"zip -jq " + packet + " " + work_ + "*.*\"",
                      "- DOS exit code = 0",
                      "- " + packet + " successfully archived using ZIP",
                  }));
  EXPECT_EQ(rig_.terminal.state().StatusRow, 25);
  EXPECT_EQ(rig_.terminal.state().IdleLimit, 0) << "the calling flow resumes the limit";

  // Emptying the work directory first means that the files read below can only have come out of
  // the packet.
  fs::remove_all(work_);
  fs::create_directories(work_);
  Forget();
  ASSERT_TRUE(Unpack(stage_, setting_, packet));
  EXPECT_TRUE(Contains(rig_.Sent(), "Unarchiving packet with ZIP"));
  EXPECT_TRUE(Logged("- " + packet + " successfully unarchived using ZIP"));
  EXPECT_EQ(ReadFile(work_ + "MESSAGES.DAT"), std::string(5000, 'm'));
  EXPECT_EQ(ReadFile(work_ + "CONTROL.DAT"), "control\r\n");
  EXPECT_EQ(ReadFile(work_ + "my notes.txt"), "a name with a blank");
}

TEST_F(ExternalProgramsTest, TheEntrysSuccessCodeJudgesTheExitCode) {
  struct Case {
    bool archiver;
    const char* body;
    uint8_t success_code;
    bool succeeds;
    const char* exit_line;
  };
  // Success is equality with the entry's code, so exit 0 fails where 1 is expected. In the last
  // case 258 is 256 + 2, and its low byte equals the success code 2: a comparison cut down to one
  // byte would wrongly report success.
  const Case cases[] = {
      {true, "exit 1", 1, true, "- DOS exit code = 1"},
      {true, "exit 0", 1, false, "- DOS exit code = 0"},
      {false, "exit 1", 0, false, "- DOS exit code = 1"},
      {false, "exit 2", 2, true, "- DOS exit code = 2"},
      // A Ctrl-C: never equal to a one-byte success code.
      {false, "kill -INT $$", 2, false, "- DOS exit code = 258"},
  };
  // Written once only to get its path; each case then replaces the body under the same name.
  std::string program = Script("program", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.archiver ? "archiver " : "protocol ") + c.body);
    Script("program", c.body);
    Forget();
    bool succeeded;
    if (c.archiver) {
      SetArchiver(program + " %F", program, c.success_code);
      succeeded = Pack(stage_, setting_, out_ + "P.ZIP", work_ + "*.*");
    } else {
      SetProtocol(program + " %D", program, c.success_code);
      succeeded = Send(stage_, setting_, out_ + "P.ZIP");
    }
    // The return value, the caller's message and the log line must agree. The failure text is
    // expected exactly when the success line is missing.
    EXPECT_EQ(succeeded, c.succeeds);
    EXPECT_TRUE(Logged(c.exit_line));
    const char* failure = c.archiver ? "Archiver unsucessfull." : "Transfer unsuccessfull.";
    EXPECT_EQ(Contains(rig_.Sent(), failure), !c.succeeds);
    EXPECT_EQ(Logged(c.archiver ? "- " + out_ + "P.ZIP successfully archived using ZIP"
                                : "- " + out_ + "P.ZIP successfully sent"),
              c.succeeds);
  }
}

TEST_F(ExternalProgramsTest, AStartErrorIsReportedOnBothSides) {
  // No such program exists, so the start itself fails. The exit code stays 0 and equals the
  // success code, yet Pack must still return false: the start error decides before the exit code
  // does.
  SetArchiver(work_ + "nozip -q %F", "", 0);
  EXPECT_FALSE(Pack(stage_, setting_, out_ + "P.ZIP", work_ + "*.*"));

  // The caller reads "Error" and "executing archiver." with no blank between.
  EXPECT_TRUE(Contains(rig_.Sent(), "Errorexecuting archiver."));
  // The caller gets neither the reason nor the command line; both are shown on the local side
  // only.
  EXPECT_FALSE(Contains(rig_.Sent(), "File not found"));
  EXPECT_FALSE(Contains(rig_.Sent(), "Executing"));
  // Locally the backspace steps over the full stop.
  EXPECT_TRUE(Contains(rig_.view.text(), "Error (#2) executing archiver.\b - File not found"));
  EXPECT_TRUE(Contains(Screen(), "Error (#2) executing archiver - File not found\n"));
  // The screen was not cleared after the failed start: the executing line
  // stays, light cyan on blue.
  EXPECT_EQ(rig_.Row(1), "Executing " + work_ + "nozip -q " + out_ + "P.ZIP");
  // The attribute is background times 16 plus foreground: 1 * 16 + 11 = 27. Checking column 80 as
  // well shows that the colour reaches the end of the row.
  EXPECT_EQ(rig_.screen.At(1, 1).attribute, 27);
  EXPECT_EQ(rig_.screen.At(80, 1).attribute, 27);
  EXPECT_TRUE(Logged("!Error (#2) executing archiver. - File not found"));
  EXPECT_TRUE(Logged("- DOS exit code = 0"));
  EXPECT_FALSE(Contains(rig_.Sent(), "unsucessfull")) << "exit code 0 is the success code";
  // The pause after the error is read from the rig's clock.
  EXPECT_EQ(rig_.clock.slept_ms(), 2000);
  EXPECT_EQ(rig_.terminal.state().CurrentColor, 7);
  EXPECT_EQ(rig_.terminal.state().StatusRow, 25);
}

TEST_F(ExternalProgramsTest, AnEmptyEntryStartsNothing) {
  SetProtocol("", "rz", 0);  // a slot with a key and no send command
  struct Case {
    const char* what;
    int archiver_index;
    int protocol_index;
    bool pack;
    const char* error_line;
  };
  // The indexes count from 0, so 10 asks for an eleventh archiver and 4 for slot 5, which the
  // fixture leaves unset. The last case finds the entry in slot 1, but its send command is empty.
  const Case cases[] = {
      {"archiver past the ten slots", 10, 0, true,
       "!Error (#2) executing archiver. - File not found"},
      {"empty archiver slot", 4, 0, true, "!Error (#2) executing archiver. - File not found"},
      {"protocol past the table", 0, 255, false,
       "!Error (#2) executing protocol. - File not found"},
      {"protocol without the command", 0, 0, false,
       "!Error (#2) executing protocol. - File not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Forget();
    door_user_.Set(DoorUserRec::ArchiverIndex, static_cast<uint8_t>(c.archiver_index));
    door_user_.Set(DoorUserRec::ProtocolIndex, static_cast<uint8_t>(c.protocol_index));
    bool succeeded = c.pack ? Pack(stage_, setting_, out_ + "P.ZIP", work_ + "*.*")
                            : Send(stage_, setting_, out_ + "P.ZIP");
    EXPECT_FALSE(succeeded);
    // The error is the only entry: unlike a failed start, these cases log neither a command nor an
    // exit code.
    EXPECT_EQ(log_, std::vector<std::string>{c.error_line});
  }
}

// After a protocol on the caller's line, the door waits for the line to go
// quiet before it reads keys; an archiver, or a protocol with no line (a
// local caller), does not.
TEST_F(ExternalProgramsTest, OnlyAProtocolOnALineWaitsForQuiet) {
  std::string program = Script("program", "exit 0");
  SetArchiver(program + " %F", program, 0);
  SetProtocol(program + " %D", program, 0);
  // The line is set before Pack runs, so the count of 0 comes from Pack being an archiver run and
  // not from a missing line.
  setting_.line = rig_.line;
  ASSERT_TRUE(Pack(stage_, setting_, out_ + "P.ZIP", work_ + "*.*"));
  EXPECT_EQ(rig_.line->quiet_drops(), 0);
  ASSERT_TRUE(Send(stage_, setting_, out_ + "P.ZIP"));
  EXPECT_EQ(rig_.line->quiet_drops(), 1);
  ASSERT_TRUE(Receive(stage_, setting_, work_ + "P.NEW"));
  EXPECT_EQ(rig_.line->quiet_drops(), 2);
  // The counter adds up over the runs. Without a line the last Send must leave it at 2.
  setting_.line = nullptr;
  ASSERT_TRUE(Send(stage_, setting_, out_ + "P.ZIP"));
  EXPECT_EQ(rig_.line->quiet_drops(), 2);
}

// The caller's end of the line: a real rz or sz on the other socket.
class ZmodemTest : public ExternalProgramsTest {
 protected:
  ZmodemTest() {
    int fds[2];
    // A stream socket carries both directions, so one descriptor serves the door for reading and
    // writing. Close-on-exec keeps each started program from inheriting ends that it was not
    // handed.
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    door_end_ = fds[0];
    caller_end_ = fds[1];
    line_ = platform::OpenStreamLine(door_end_, door_end_, false).line;
    setting_.line = line_.get();
    fs::create_directories(caller_dir_);
    // A stuck transfer ends by itself rather than hanging the tests.
    SetProtocol("timeout 60 sz -q %D", "timeout 60 rz -q -y", 0);
  }
  ~ZmodemTest() override {
    ::close(door_end_);
    ::close(caller_end_);
  }
  // Runs the caller's program while `door` runs the door's side.
  template <typename Door>
  bool Transfer(std::vector<platform::CommandWord> caller, Door door) {
    // Both programs must run at the same time, since each waits for the other's answers; hence the
    // thread. It writes `result`, which may be read only after the join. When the door's side
    // fails early, the join still ends, because the callers' commands run under a timeout of 60
    // seconds.
    platform::ProcessResult result;
    std::thread peer([&] {
      result = platform::RunProcess(drives_, caller, {caller_dir_, {caller_end_, caller_end_, -1}});
    });
    bool succeeded = door();
    peer.join();
    EXPECT_EQ(result.start_error, 0);
    EXPECT_EQ(result.exit_code, 0);
    return succeeded;
  }

  int door_end_ = -1;
  int caller_end_ = -1;
  // Owns the line; setting_ holds only a plain pointer to it.
  std::unique_ptr<platform::Line> line_;
  std::string caller_dir_ = dir_.path() + "caller/";
};

TEST_F(ZmodemTest, SzSendsAPacketToTheCallersRz) {
  std::string packet = out_ + "KOVA.QWK";
  std::string contents;
  // As 7 and 256 share no factor, every 256 bytes run through all byte values, control characters
  // included: index 36 gives 252 and index 37 gives 3. A transfer that alters or drops special
  // bytes would show up here.
  for (int i = 0; i < 20000; ++i) contents += static_cast<char>(i * 7 % 256);
  std::ofstream(packet, std::ios::binary) << contents;

  EXPECT_TRUE(Transfer({{"timeout"}, {"60"}, {"rz"}, {"-q"}, {"-y"}},
                       [&] { return Send(stage_, setting_, packet); }));
  EXPECT_EQ(ReadFile(caller_dir_ + "KOVA.QWK"), contents);
  EXPECT_TRUE(Logged("- " + packet + " successfully sent"));
}

TEST_F(ZmodemTest, RzReceivesTheCallersReplyInTheWorkDirectory) {
  std::string reply = caller_dir_ + "KOVA.REP";
  std::ofstream(reply, std::ios::binary) << std::string(3000, 'r');
  // The receive command has no placeholder, so the file arrives under the sender's name, KOVA.REP.
  // The name KOVA.NEW shows up only in the log, and success does not depend on a file of that
  // name.
  std::string expected = work_ + "KOVA.NEW";

  EXPECT_TRUE(Transfer({{"timeout"}, {"60"}, {"sz"}, {"-q"}, {reply, false}},
                       [&] { return Receive(stage_, setting_, expected); }));
  EXPECT_EQ(ReadFile(work_ + "KOVA.REP"), std::string(3000, 'r'));
  EXPECT_TRUE(Logged("- " + expected + " successfully received"));
}

}  // namespace
}  // namespace ks
