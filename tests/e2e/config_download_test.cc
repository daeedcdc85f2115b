// A format chosen in the configuration menu holds at the next visit: a Blue
// Wave caller who switches to QWK gets a QWK packet at his next "D".
#include <gtest/gtest.h>

#include "common/doorfiles/area_scan_rec.h"
#include "tests/e2e/transfer_session.h"

namespace ks::e2e {
namespace {

class ConfigDownloadTest : public ::testing::Test, public TransferBench {};

TEST_F(ConfigDownloadTest, CallerWhoSwitchedToQwkGetsAQwkPacketNextTime) {
  {
    DoorUsers users;
    const std::string real_name = bbs_.user(BbsFixture::kCaller).Get(HostUserRec::RealName);
    ASSERT_FALSE(
        users.OpenAndFindUser(bbs_.Drives(), bbs_.setup().Get(SetupRec::DoorPath), real_name));
    users.user().Set(DoorUserRec::UseQwk, 0);
    users.SaveUser();
    users.CloseUsers();
  }

  // The first visit: C, T, back out.
  SessionHarness first;
  SessionOptions options;
  options.args = bbs_.DoorArguments();
  for (const auto& [name, value] : bbs_.Environment()) options.env[name] = value;
  options.faketime = kClock;
  first.Start(options);
  auto answer = [&first](const char* prompt, const char* keys) {
    ASSERT_TRUE(first.WaitFor(prompt)) << fixture::WithoutEscapes(first.caller_output());
    ASSERT_TRUE(first.WaitUntilWaitingForInput());
    first.Send(keys);
  };
  answer(kPause, "\r");
  answer(kPrompt, "c");
  answer(kPrompt, "t");  // the fixture's configuration prompt is the main menu's
  ASSERT_TRUE(first.WaitFor("Kovasend will now create QWK format mail packets for you."));
  answer(kPause, "\r");
  answer(kPrompt, "q");
  answer(kPrompt, "q");
  ASSERT_EQ(first.Wait(), 0);

  // The next visit's D makes, packs and sends a QWK packet.
  Start();
  ToDownloadScreen();
  AfterInputFlush();
  session_.Send("\r");
  ASSERT_TRUE(session_.WaitFor(kSenderStart)) << session_.caller_output();
  CallerProgram rz;
  rz.Start(session_.caller_fd(), caller_dir_.path(), {"rz"});
  ASSERT_EQ(rz.Wait(), 0);
  LeaveFromMenu();
  UnpackReceived();
  EXPECT_EQ(Received("MESSAGES.DAT").size(), 5u * 128);  // producer block and two messages
  EXPECT_EQ(LastRead(), kNewPostedAt);
}

TEST_F(ConfigDownloadTest, AreasDeselectedOnTheScreenAreLeftOutOfTheSameVisitsDownload) {
  Start();
  EnterMenu();
  Answer(kPrompt, "c");
  Answer(kPrompt, "c");  // the fixture's configuration prompt is the main menu's
  Answer(",Q=Quit,?=Commands List)\r\n: ", "-*\r");
  ASSERT_TRUE(session_.WaitFor("Area #3 \"General\" WILL NOT be scanned."))
      << session_.caller_output();
  Answer(kPause, "\r");
  Answer(",Q=Quit,?=Commands List)\r\n: ", "q");
  Answer(kPrompt, "q");
  Answer(kPrompt, "d");
  Answer(kBundlingPrompt, "\r");  // the table holds no area
  ASSERT_TRUE(session_.WaitFor("No messages were bundled, so no mail packet was made."))
      << fixture::WithoutEscapes(session_.caller_output());
  LeaveFromMenu();
  EXPECT_EQ(LastRead(), kLastRead);
  EXPECT_FALSE(MailDeleted());
  EXPECT_EQ(ReadFile(bbs_.NativeDir("scan") + "0.SCN"),
            std::string(AreaScanRec::Of(kBaseNumber, false).view()));
}

}  // namespace
}  // namespace ks::e2e
