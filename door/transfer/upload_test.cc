#include "door/transfer/upload.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/platform/directory.h"
#include "common/platform/file.h"
#include "door/qwk/qwk_reply_test_packet.h"
#include "door/scan/scan_rig.h"
#include "tests/fixture/transfer_fixture.h"

namespace ks {
namespace {

constexpr int64_t kLater = 1000;

// A local caller with one base, GEN (number 7), and the reply directory.
struct UploadBench {
  UploadBench() {
    rig.AddBase(fixture::LocalBase("GEN", 7, "General"));
    platform::MakeDirectory({}, WorkDir());
  }
  std::string Up(std::string_view name) { return rig.bbs().NativeDir("up") + std::string(name); }
  std::string WorkDir() { return rig.bbs().NativeDir("temp") + "1/"; }
  // A QWK reply with one message to GEN, as `name` in the reply directory.
  void PutQwkReply(const std::string& name = "KOVABBS.REP") {
    fixture::TempDir packing;
    qwktest::TestReply reply;
    reply.conference = 7;
    reply.subject = "FROM THE READER";
    platform::WriteWholeFile({}, packing.path() + "KOVABBS.MSG", qwktest::ReplyFile({reply}));
    fixture::ZipFiles(packing.path(), Up(name), {"KOVABBS.MSG"});
  }
  std::vector<fixture::StoredMessage> Posts() {
    return fixture::ReadMessages(rig.msg_dir(), "GEN");
  }
  const std::string& Screen() { return rig.view.text(); }

  fixture::ScanRig rig;
};

TEST(UploadTest, LocalQwkReplyIsUnpackedAndTossed) {
  for (uint8_t delete_replies : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(delete_replies));
    UploadBench test;
    test.rig.setup().Set(SetupRec::DeleteLocalReplies, delete_replies);
    test.PutQwkReply();
    platform::WriteWholeFile({}, test.WorkDir() + "LEFTOVER.TXT", "x");
    test.rig.Open();
    test.rig.keyboard.Press("\r", kLater);  // the key after the toss
    Upload(test.rig.session());

    std::vector<fixture::StoredMessage> posts = test.Posts();
    ASSERT_EQ(posts.size(), 1u) << test.Screen();
    EXPECT_EQ(posts[0].header.Get(MsgHeaderRec::Subject), "From The Reader");
    EXPECT_EQ(platform::RegularFileExists({}, test.Up("KOVABBS.REP")), delete_replies == 0);
    // Cleared before the upload and after the toss.
    EXPECT_TRUE(platform::FindFiles({}, test.WorkDir() + "*.*").empty());
    EXPECT_NE(test.rig.LogText().find(" Message to \"All\" in base \"GEN\""), std::string::npos)
        << test.rig.LogText();
  }
}

TEST(UploadTest, PromptNamesBothRepliesBetweenRulesOfTheirLength) {
  UploadBench test;
  test.rig.Open();
  test.rig.keyboard.Press("\r", kLater);
  Upload(test.rig.session());
  // 2 x "KOVABBS" + "Zmodem" + 37.
  const std::string rule(57, '\xC4');
  const std::string prompt = "Please begin upload of KOVABBS.NEW or KOVABBS.REP with Zmodem\r\n";
  EXPECT_NE(test.Screen().find(rule + "\r\n" + prompt + rule + "\r\n" +
                               "Press <CTRL-X> several times to abort upload.\r\n\r\n"),
            std::string::npos)
      << test.Screen();
}

TEST(UploadTest, MissingLocalReplyIsReportedWithAPauseUnlessAutomatic) {
  for (bool automatic : {false, true}) {
    SCOPED_TRACE(automatic);
    UploadBench test;
    test.rig.Open();
    test.rig.session().state.AutoUpload = automatic;
    test.rig.keyboard.Press("\r", kLater);
    Upload(test.rig.session());
    EXPECT_NE(test.Screen().find(test.Up("KOVABBS.NEW") + " does not exist!\r\n"),
              std::string::npos)
        << test.Screen();
    EXPECT_EQ(test.Screen().find("[Pause]") != std::string::npos, !automatic);
    EXPECT_TRUE(test.Posts().empty());
  }
}

TEST(UploadTest, BlueWaveReplyIsRefusedAndKept) {
  UploadBench test;
  test.PutQwkReply("KOVABBS.NEW");
  test.rig.setup().Set(SetupRec::DeleteLocalReplies, 1);
  test.rig.Open();
  test.rig.keyboard.Press("\r", kLater);
  Upload(test.rig.session());
  EXPECT_NE(test.Screen().find("Blue Wave reply packets cannot be tossed here yet"),
            std::string::npos);
  EXPECT_TRUE(platform::RegularFileExists({}, test.Up("KOVABBS.NEW")));
  EXPECT_TRUE(test.Posts().empty());
  EXPECT_NE(test.rig.LogText().find(" Blue Wave reply packet not tossed"), std::string::npos);
}

TEST(UploadTest, FailingArchiverLeavesTheReplyUntossed) {
  UploadBench test;
  test.rig.setup().SetArchiver(1, fixture::ArchiverSlot("FALSE", "", "false %F"));
  test.rig.setup().Set(SetupRec::DeleteLocalReplies, 1);
  test.PutQwkReply();
  test.rig.Open();
  Upload(test.rig.session());
  EXPECT_NE(test.Screen().find("Archiver unsucessfull."), std::string::npos);
  EXPECT_TRUE(platform::RegularFileExists({}, test.Up("KOVABBS.REP")));
  EXPECT_TRUE(test.Posts().empty());
}

}  // namespace
}  // namespace ks
