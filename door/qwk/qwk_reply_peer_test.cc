// Reply packets written by another BBS's REP writer and reader, read from
// the shared tree at test time, unpacked with unzip and tossed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/fixture/qwk_toss_rig.h"
#include "tests/fixture/transfer_fixture.h"

namespace ks {
namespace {

using fixture::BbsFixture;
using Lines = std::vector<std::string>;
using H = MsgHeaderRec;
using P = MsgPartyRec;

const std::string kPeerDir = std::string(KOVASEND_SHARED_DIR) + "/peer-corpus/vision3/";

class PeerPacketTest : public ::testing::Test, protected fixture::TossRig {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kPeerDir)) GTEST_SKIP() << "no peer corpus in " << kPeerDir;
  }
  // Unpacks `packet` of the corpus into the work directory and tosses its
  // `packet_name`.MSG.
  void TossPeerPacket(const std::string& packet, const std::string& packet_name) {
    bbs_.config().Set(HostConfigRec::QwkPacketName, packet_name);
    Start();
    UnpackAndToss(packet);
  }
  void UnpackAndToss(const std::string& packet) {
    fixture::UnzipInto(kPeerDir + packet, bbs_.NativeDir("temp") + "1/");
    TossQwkReplies(session_);
  }
};

TEST_F(PeerPacketTest, ReplyOfAnotherBbsIsPosted) {
  TossPeerPacket("VISION3.REP", "VISION3");
  auto posts = Stored("GENERAL");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].header.Get(H::InRecipient(P::ShownName)), "Sysop");
  EXPECT_EQ(posts[0].header.Get(H::Subject), "Re: Welcome");
  ASSERT_FALSE(posts[0].lines.empty());
  EXPECT_EQ(posts[0].lines.front(), "Thanks for the welcome!");
}

TEST_F(PeerPacketTest, RepliesOfAnotherWriterLandWhereTheirWordSays) {
  // Conference 300 has 0 in its ASCII field, conference 7 takes four blocks,
  // and the e-mail goes to a user of this BBS.
  bases_.push_back(fixture::LocalBase("TECH", 300, "Tech Talk"));
  bases_.push_back(fixture::LocalBase("SEVEN", 7, "Seventh"));
  constexpr uint16_t kJane = 4;
  bbs_.user(kJane).Set(HostUserRec::Name, "JANE ROE");
  UserIndexRec jane;
  jane.Set(UserIndexRec::Name, "JANE ROE");
  jane.Set(UserIndexRec::UserNumber, kJane);
  bbs_.user_index().push_back(jane);
  TossPeerPacket("WRITER.REP", "TESTBBS");

  EXPECT_EQ(Subjects("GENERAL"), (Lines{"Re: General 0", "After The Long One", "No Newline"}));
  EXPECT_EQ(Subjects("TECH"), (Lines{"A Subject That Is Longer"}));
  EXPECT_EQ(Subjects("SEVEN"), (Lines{"Four Blocks"}));
  auto seven = Stored("SEVEN");
  ASSERT_EQ(seven.size(), 1u);
  ASSERT_GE(seven[0].lines.size(), 6u);
  EXPECT_EQ(seven[0].lines[5].substr(0, 18), "Paragraph line 5 0");
  auto mail = Stored("EMAIL");
  ASSERT_EQ(mail.size(), 1u);
  EXPECT_EQ(mail[0].header.Get(H::Subject), "Private Note");
  EXPECT_EQ(mail[0].header.Get(H::InRecipient(P::UserNumber)), kJane);
  EXPECT_EQ(Count(Screen(), "Unknown message base."), 0u);
  EXPECT_EQ(Count(Screen(), "Skipping duplicate message."), 0u);

  // All six share one date: the next day the same packet again posts
  // nothing.
  clock_.Advance(86400 * 1000);
  session_.terminal->KeepTimeAndCarrier();
  session_.terminal->state().SecondsLeft = 3600;
  UnpackAndToss("WRITER.REP");
  EXPECT_EQ(Stored("GENERAL").size(), 3u);
  EXPECT_EQ(Stored("EMAIL").size(), 1u);
  EXPECT_EQ(Count(Screen(), "Skipping duplicate message."), 6u);
}

TEST_F(PeerPacketTest, BrokenPacketIsToldAndLogged) {
  TossPeerPacket("TRUNCATED.REP", "VISION3");
  EXPECT_NE(Screen().find("Your reply packet holds no replies."), std::string::npos);
  EXPECT_NE(LogText().find(" QWK reply file VISION3.MSG holds no replies; nothing tossed"),
            std::string::npos);
  EXPECT_EQ(DiskUser(BbsFixture::kCaller), bbs_.user(BbsFixture::kCaller));
}

}  // namespace
}  // namespace ks
