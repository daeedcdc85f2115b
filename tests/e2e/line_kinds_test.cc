// The caller's line kinds end to end: packets over telnet both ways with
// the caller's side doing the telnet coding, the end of a download on every
// remote line, and a hang-up that reaches a caller on a pseudo-terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/transfer_session.h"
#include "tests/fixture/run_program.h"

namespace ks {
namespace {

using namespace e2e;
using fixture::LineKind;
using namespace std::string_literals;

struct LineCase {
  const char* name;
  LineKind kind;
  const char* setting;  // KOVASEND_LINE; empty: the harness's for the kind
  bool telnet;
  bool binary;  // the caller's telnet mode
};

size_t CountFf(const std::string& bytes) { return std::count(bytes.begin(), bytes.end(), '\xFF'); }

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The hex header rz sends at the end of a session: ZFIN, its CRC-16, CR and
// LF with the high bit, as lrzsz writes it.
std::string ZfinHeader() {
  const uint8_t header[5] = {8, 0, 0, 0, 0};
  uint16_t crc = 0;
  for (uint8_t byte : header) {
    crc ^= static_cast<uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  const char* hex = "0123456789abcdef";
  std::string text =
      "**\x18"
      "B";
  auto put = [&](uint8_t byte) {
    text += hex[byte >> 4];
    text += hex[byte & 15];
  };
  for (uint8_t byte : header) put(byte);
  put(static_cast<uint8_t>(crc >> 8));
  put(static_cast<uint8_t>(crc & 0xFF));
  return text + "\r\x8a";
}

// A transfer session on one line kind.
struct LineBench : TransferBench {
  explicit LineBench(const LineCase& c) : coding(c.binary) {
    line_kind_ = c.kind;
    line_setting_ = c.setting;
    if (c.telnet) telnet_ = &coding;
  }
  // Runs the caller's rz or sz on the line until it ends: on the line itself,
  // or behind the caller's telnet coding. Its exit code.
  int RunCaller(const std::vector<std::string>& words) {
    CallerProgram program;
    if (telnet_) {
      program.StartRelayed(caller_dir_.path(), words);
      program.RelayFrom(session_.caller_fd(), SIZE_MAX, 60, telnet_);
    } else {
      program.Start(session_.caller_fd(), caller_dir_.path(), words);
    }
    return program.Wait(60);
  }
  void StartDownload() {
    ToDownloadScreen();
    AfterInputFlush();
    Key("\r");
    ASSERT_TRUE(session_.WaitFor(kSenderStart)) << session_.caller_output();
  }

  fixture::TelnetCallerCoding coding;
};

class TelnetTransferTest : public ::testing::TestWithParam<LineCase> {};

// A packet full of 0xFF bytes goes down with rz and a reply full of them
// comes up with sz, whatever the caller's telnet mode.
TEST_P(TelnetTransferTest, PacketAndReplyKeepEveryByte) {
  LineBench test(GetParam());
  // Random text: its zipped packet holds 0xFF bytes all through.
  test.PostBulk(40);
  fixture::TestReply reply;
  reply.conference = kBaseNumber;
  reply.to = "MARY SMITH";
  reply.subject = "RE: LUNCH";
  const std::string marks = "\xFF\xFF marks \xFF and \xFF\xFF\xFF\xFF";
  reply.lines = {marks, std::string(200, '\xFF')};
  std::ofstream(test.caller_dir_.path() + "KOVABBS.MSG", std::ios::binary)
      << fixture::ReplyFile({reply});
  // Stored, not compressed: the reply's own 0xFF bytes go over the line.
  fixture::RunOptions zip;
  zip.cwd = test.caller_dir_.path();
  zip.args = {"-q0", "KOVABBS.REP", "KOVABBS.MSG"};
  ASSERT_EQ(fixture::RunProgram("zip", zip).exit_code, 0);

  test.Start();
  test.StartDownload();
  // The door offered ECHO, SGA and BINARY both ways.
  const std::string opening = test.session_.caller_output().substr(0, 12);
  EXPECT_EQ(opening, "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFB\x00\xFF\xFD\x00"s);
  ASSERT_EQ(test.RunCaller({"rz"}), 0);
  const std::string packet = ReadFile(test.caller_dir_.path() + "KOVABBS.QWK");
  EXPECT_GT(CountFf(packet), 100u);
  // unzip checks every member's CRC.
  test.UnpackReceived();
  EXPECT_GT(test.Received("MESSAGES.DAT").size(), 40u * 2840);

  test.Answer(kPrompt, "u");
  ASSERT_TRUE(test.session_.WaitFor(kReceiverStart)) << test.session_.caller_output();
  ASSERT_EQ(test.RunCaller({"sz", "KOVABBS.REP"}), 0);
  ASSERT_TRUE(test.session_.WaitFor("Tossing your QWK reply packet"));
  test.Answer(kPause, "\r");
  test.LeaveFromMenu();
  std::vector<fixture::StoredMessage> posts = fixture::ReadMessages(test.Msgs(), "GENERAL");
  ASSERT_EQ(posts.size(), 43u);
  EXPECT_EQ(posts.back().header.Get(MsgHeaderRec::Subject), "Re: Lunch");
  ASSERT_GE(posts.back().lines.size(), 2u);
  EXPECT_EQ(posts.back().lines[0], marks);
  EXPECT_EQ(posts.back().lines[1], std::string(200, '\xFF'));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TelnetTransferTest,
    ::testing::Values(LineCase{"TelnetBinary", LineKind::kSocketStdio, "telnet", true, true},
                      LineCase{"TelnetCrNul", LineKind::kSocketStdio, "telnet", true, false},
                      LineCase{"TelnetFdBinary", LineKind::kSocket, "telnet-fd:3", true, true},
                      LineCase{"TelnetFdCrNul", LineKind::kSocket, "telnet-fd:3", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

class EndOfDownloadTest : public ::testing::TestWithParam<LineCase> {};

// rz repeats its ZFIN when it misses sz's "OO": headers that come 0.2 s
// after rz's last bytes are not read as menu keys, and the caller's next key
// after the quiet second is. rz's own part ends there: on a pseudo-terminal
// sz's "OO" can be lost (sz flushes its terminal as it ends), and rz, still
// waiting for it, would answer the menu with yet another ZFIN. The packet
// has arrived whole by then.
TEST_P(EndOfDownloadTest, RepeatedZfinStartsNoSecondDownload) {
  LineBench test(GetParam());
  test.Start();
  test.StartDownload();
  CallerProgram rz;
  rz.StartRelayed(test.caller_dir_.path(), {"rz"});
  const std::string repeated = ZfinHeader() + ZfinHeader();
  rz.SendWhenQuiet(test.telnet_ ? test.telnet_->Encode(repeated) : repeated, 200);
  rz.RelayFrom(test.session_.caller_fd(), SIZE_MAX, 60, test.telnet_);
  rz.Kill(SIGKILL);
  test.UnpackReceived();
  EXPECT_EQ(test.Received("MESSAGES.DAT").size(), 5u * 128);
  test.LeaveFromMenu();
  const std::string shown = fixture::WithoutEscapes(test.session_.caller_output());
  EXPECT_EQ(Count(shown, kBundlingPrompt), 1u) << shown;
  EXPECT_EQ(Count(test.Log(), " Packet: KOVABBS.QWK"), 1u) << test.Log();
  EXPECT_EQ(Count(test.Log(), "successfully sent"), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, EndOfDownloadTest,
    ::testing::Values(LineCase{"Socket", LineKind::kSocket, "", false, false},
                      LineCase{"Telnet", LineKind::kSocketStdio, "telnet", true, true},
                      LineCase{"TelnetFd", LineKind::kSocket, "telnet-fd:3", true, true},
                      LineCase{"PseudoTerminal", LineKind::kPty, "", false, false},
                      LineCase{"SerialPort", LineKind::kSerialPty, "", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// G and the inactivity hang-up on a pseudo-terminal that the test holds
// open: the terminal's output speed goes to 0 while DTR is low.
TEST(TerminalHangUpTest, HangUpReachesTheTerminalsOtherSide) {
  for (bool by_key : {true, false}) {
    SCOPED_TRACE(by_key ? "G" : "inactivity");
    fixture::TempDir dir;
    BbsFixture bbs(dir.path());
    bbs.SetRemote(1, 38400);
    bbs.setup().Set(SetupRec::InactivityMinutes, 1);
    bbs.setup().Set(SetupRec::TimeoutAction, 0);
    bbs.WriteAll();
    SessionHarness session;
    SessionOptions options;
    options.args = bbs.DoorArguments();
    options.line = LineKind::kPty;
    for (const auto& [name, value] : bbs.Environment()) options.env[name] = value;
    // The inactivity minute passes in two seconds.
    if (!by_key) options.faketime = "+0 x30";
    session.Start(options);
    ASSERT_TRUE(session.WaitFor(kPause));
    session.Send("\r");
    ASSERT_TRUE(session.WaitFor(kPrompt));
    if (by_key) {
      ASSERT_TRUE(session.WaitUntilWaitingForInput());
      session.Send("g");
    }
    EXPECT_EQ(session.Wait(), 0);
    EXPECT_TRUE(session.hang_up_requested());
    const std::string log = ReadFile(bbs.NativeDir("door") + "KOVASEND.LOG");
    EXPECT_NE(
        log.find(by_key ? " User logged off; dropping carrier." : " User timeout!  Hanging up."),
        std::string::npos)
        << log;
  }
}

}  // namespace
}  // namespace ks
