// The real door on a BBS of every host generation it knows (A, B, C2, C3):
// a download with sz and rz, and a toss of an uploaded reply packet, each
// checked through the generation's record types and again by the raw bytes
// of the host's files at the places the generation keeps them, written out
// here on their own so that a wrong layout table fails. Every other byte of
// the files the door writes to must be as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/doorfiles/setup_rec.h"
#include "common/host/history_rec.h"
#include "common/host/host_load.h"
#include "common/host/msg_base_rec.h"
#include "common/host/msg_header_rec.h"
#include "tests/e2e/transfer_session.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/host_generations.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/qwk_reply_test_packet.h"

namespace ks {
namespace {

using namespace e2e;

// Where each generation keeps what the door writes: offsets and widths of
// the host's own record declarations, independent of the door's tables.
struct RawPlaces {
  size_t user_size;
  size_t post_count, email_count, feedback_count;
  int counter_width;  // of the three counters
  size_t waiting_mail, credit, debit;
  size_t history_size;
  size_t history_posts, history_emails, history_feedback;
  int history_width;
  size_t base_size;
  uint16_t has_new_posts;  // bit of the flags word at 199
  size_t base_number;      // word
  size_t config_size, post_counter;
};

RawPlaces RawPlacesOf(HostGeneration generation) {
  switch (generation) {
    case HostGeneration::kA:
      return {1567, 429, 431, 433, 2,   443,    1551, 1555, 45,
              25,   27,  29,  2,   272, 0x0400, 259,  9471, 6373};
    case HostGeneration::kB:
      return {512, 437, 439, 441, 2,   457,    411, 415,  65,
              33,  37,  41,  4,   272, 0x0400, 259, 9473, 6375};
    case HostGeneration::kC2:
      return {562, 502, 506, 510, 4,   408,    470, 474,   132,
              16,  20,  24,  4,   413, 0x0800, 411, 11392, 1720};
    case HostGeneration::kC3:
      return {562, 502, 506, 510, 4,   408,    470, 474,   132,
              16,  20,  24,  4,   413, 0x0800, 411, 11473, 1720};
  }
  return {};
}

constexpr size_t kBaseFlags = 199;

// A little-endian number of `width` bytes, unsigned for 1 and 2 bytes and
// signed for 4, as the host declares its counters.
int64_t RawNumber(const std::string& bytes, size_t offset, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i)
    value = (value << 8) | static_cast<uint8_t>(bytes.at(offset + static_cast<size_t>(i)));
  return width == 4 ? static_cast<int32_t>(value) : static_cast<int64_t>(value);
}

void PutRaw(std::string* bytes, size_t offset, int width, int64_t value) {
  for (int i = 0; i < width; ++i)
    bytes->at(offset + static_cast<size_t>(i)) = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Adds `count` to the raw number, held at the largest value of its width.
void AddRaw(std::string* bytes, size_t offset, int width, int64_t count) {
  const int64_t largest = width == 1 ? 0xFF : width == 2 ? 0xFFFF : 0x7FFFFFFF;
  PutRaw(bytes, offset, width, std::min(RawNumber(*bytes, offset, width) + count, largest));
}

// The offsets where two files differ, for the failure message.
std::string Differences(const std::string& expected, const std::string& actual) {
  std::string shown;
  if (expected.size() != actual.size())
    shown += "size " + std::to_string(actual.size()) + " not " + std::to_string(expected.size());
  int listed = 0;
  for (size_t i = 0; i < std::min(expected.size(), actual.size()) && listed < 16; ++i) {
    if (expected[i] == actual[i]) continue;
    shown += " @" + std::to_string(i) + ":" + std::to_string(static_cast<uint8_t>(expected[i])) +
             "->" + std::to_string(static_cast<uint8_t>(actual[i]));
    ++listed;
  }
  return shown;
}

#define EXPECT_SAME_FILE(expected, actual, name) \
  EXPECT_TRUE((expected) == (actual)) << (name) << ":" << Differences((expected), (actual))

constexpr uint16_t kEchoNumber = 8;
constexpr int kPostCredit = -3;  // a post costs 3 (debit)
constexpr int kEmailCredit = 2;  // an e-mail earns 2 (credit)

class GenerationsTest : public ::testing::TestWithParam<HostGeneration>, public TransferBench {
 protected:
  GenerationsTest() : TransferBench(GetParam()), raw_(RawPlacesOf(GetParam())) {
    // A networked base beside GENERAL, and credits that move with a toss.
    fixture::AddMessageBase(bbs_.NativeDir("data"),
                            fixture::NetworkedBase("ECHO", kEchoNumber, "Echo", 0, bbs_.profile()));
    bbs_.setup().Set(SetupRec::PublicPostCredit, kPostCredit);
    bbs_.setup().Set(SetupRec::EmailCredit, kEmailCredit);
    WriteSetup();
  }

  std::string Data(const std::string& name) { return bbs_.NativeDir("data") + name; }
  std::string RenegadeDat() { return bbs_.NativeDir("bbs") + "RENEGADE.DAT"; }
  void WriteSetup() {
    std::ofstream(bbs_.NativeDir("door") + "SETUP.KS", std::ios::binary) << bbs_.setup().view();
  }
  void WriteUsers() {
    std::string bytes;
    for (const HostUserRec& user : bbs_.users()) bytes += user.view();
    std::ofstream(Data("USERS.DAT"), std::ios::binary) << bytes;
  }
  HostUserRec DiskUser(uint16_t n) { return LoadHostUser(bbs_.Drives(), bbs_.config(), n).user; }
  size_t UserAt(uint16_t n) const { return raw_.user_size * n; }
  size_t TodayAt(const std::string& history) const { return history.size() - raw_.history_size; }

  // The host files the door writes to, as they are now.
  struct HostFiles {
    std::string users, history, bases, config;
  };
  HostFiles Snapshot() {
    return {ReadFile(Data("USERS.DAT")), ReadFile(Data("HISTORY.DAT")),
            ReadFile(Data("MBASES.DAT")), ReadFile(RenegadeDat())};
  }

  RawPlaces raw_;
};

TEST_P(GenerationsTest, DownloadSendsBaseAndMailAndMovesThePointers) {
  const HostFiles before = Snapshot();
  ASSERT_EQ(before.users.size() % raw_.user_size, 0u);
  ASSERT_EQ(RawNumber(before.users, UserAt(BbsFixture::kCaller) + raw_.waiting_mail, 1), 1);

  ASSERT_NO_FATAL_FAILURE(DownloadPacket());

  UnpackReceived();
  EXPECT_EQ(Received("MESSAGES.DAT"),
            QwkProducerBlock() +
                QwkMessage('*', "2", "01-03-00", "00:00", "JOHNNY PUBLIC", "MARY SMITH", "Private",
                           0, {"Just for you."}) +
                QwkMessage('-', "2", "01-02-00", "13:05", "ALL", "MARY SMITH", "Lunch", kBaseNumber,
                           {"Who is coming?", "Noon, at the diner."}));
  EXPECT_NE(Received("CONTROL.DAT").find("0\r\nPrivate Mail\r\n7\r\nGeneral\r\n8\r\nEcho\r\n"),
            std::string::npos)
      << Received("CONTROL.DAT");
  EXPECT_EQ(LastRead(), kNewPostedAt);
  EXPECT_TRUE(MailDeleted());

  // The caller's waiting mail is all there is to change in the host's
  // files: through the layout, and at its raw place.
  EXPECT_EQ(WaitingMail(), 0);
  const HostFiles after = Snapshot();
  HostFiles expected = before;
  PutRaw(&expected.users, UserAt(BbsFixture::kCaller) + raw_.waiting_mail, 1, 0);
  EXPECT_SAME_FILE(expected.users, after.users, "USERS.DAT");
  EXPECT_SAME_FILE(expected.history, after.history, "HISTORY.DAT");
  EXPECT_SAME_FILE(expected.bases, after.bases, "MBASES.DAT");
  EXPECT_SAME_FILE(expected.config, after.config, "RENEGADE.DAT");
  EXPECT_NE(Log().find(" BBS files of generation " + std::string(bbs_.profile().name)),
            std::string::npos)
      << Log();
}

TEST_P(GenerationsTest, TossCountsEveryPostMailAndFeedbackWhereTheHostKeepsThem) {
  fixture::TestReply post;
  post.conference = kEchoNumber;
  post.subject = "TO THE ECHO";
  post.lines = {"Out into the network."};
  fixture::TestReply mail;
  mail.conference = 0;
  mail.to = "MARY SMITH";
  mail.subject = "JUST US";
  mail.lines = {"A private word."};
  fixture::TestReply feedback;  // e-mail to user 1
  feedback.conference = 0;
  feedback.to = "SYSOP";
  feedback.subject = "THANKS";
  feedback.lines = {"Nice board."};

  const HostUserRec caller_before = DiskUser(BbsFixture::kCaller);
  const HostUserRec mary_before = DiskUser(BbsFixture::kOtherUser);
  const HostUserRec sysop_before = DiskUser(BbsFixture::kSysop);
  const HostFiles before = Snapshot();
  ASSERT_EQ(before.config.size(), raw_.config_size);
  ASSERT_EQ(before.bases.size(), 2 * raw_.base_size);
  ASSERT_EQ(RawNumber(before.bases, raw_.base_size + raw_.base_number, 2), kEchoNumber);
  ASSERT_EQ(RawNumber(before.bases, raw_.base_size + kBaseFlags, 2) & raw_.has_new_posts, 0);

  ASSERT_NO_FATAL_FAILURE(
      UploadReply(fixture::ReplyFile({post, mail, feedback}), "Tossing your QWK reply packet"));

  // The messages.
  std::vector<fixture::StoredMessage> echo = fixture::ReadMessages(Msgs(), "ECHO");
  ASSERT_EQ(echo.size(), 1u);
  EXPECT_EQ(echo[0].header.Get(MsgHeaderRec::Subject), "To The Echo");
  std::vector<fixture::StoredMessage> email = fixture::ReadMessages(Msgs(), "EMAIL");
  ASSERT_EQ(email.size(), 3u);  // the fixture's and the two replies
  EXPECT_EQ(email[1].header.Get(MsgHeaderRec::InRecipient(MsgPartyRec::UserNumber)),
            BbsFixture::kOtherUser);
  EXPECT_EQ(email[2].header.Get(MsgHeaderRec::InRecipient(MsgPartyRec::UserNumber)),
            BbsFixture::kSysop);

  // Through the generation's record types.
  const HostUserRec caller = DiskUser(BbsFixture::kCaller);
  EXPECT_EQ(caller.Get(HostUserRec::PostCount), caller_before.Get(HostUserRec::PostCount) + 1);
  EXPECT_EQ(caller.Get(HostUserRec::EmailCount), caller_before.Get(HostUserRec::EmailCount) + 2);
  EXPECT_EQ(caller.Get(HostUserRec::FeedbackCount),
            caller_before.Get(HostUserRec::FeedbackCount) + 1);
  EXPECT_EQ(caller.Get(HostUserRec::Credit),
            caller_before.Get(HostUserRec::Credit) + 2 * kEmailCredit);
  EXPECT_EQ(caller.Get(HostUserRec::Debit), caller_before.Get(HostUserRec::Debit) - kPostCredit);
  EXPECT_EQ(DiskUser(BbsFixture::kOtherUser).Get(HostUserRec::WaitingMail),
            mary_before.Get(HostUserRec::WaitingMail) + 1);
  EXPECT_EQ(DiskUser(BbsFixture::kSysop).Get(HostUserRec::WaitingMail),
            sysop_before.Get(HostUserRec::WaitingMail) + 1);
  const HostFiles after = Snapshot();
  const HistoryRec today_before(bbs_.profile(), before.history.substr(TodayAt(before.history)));
  const HistoryRec today(bbs_.profile(), after.history.substr(TodayAt(after.history)));
  EXPECT_EQ(today.Get(HistoryRec::Posts), today_before.Get(HistoryRec::Posts) + 1);
  EXPECT_EQ(today.Get(HistoryRec::Emails), today_before.Get(HistoryRec::Emails) + 2);
  EXPECT_EQ(today.Get(HistoryRec::Feedback), today_before.Get(HistoryRec::Feedback) + 1);
  const HostConfigRec config =
      LoadHostConfig(bbs_.Drives(), bbs_.setup().Get(SetupRec::RenegadePath)).config;
  EXPECT_EQ(config.Get(HostConfigRec::PostCounter),
            bbs_.config().Get(HostConfigRec::PostCounter) + 1);
  const MsgBaseRec echo_base(bbs_.profile(), after.bases.substr(raw_.base_size, raw_.base_size));
  EXPECT_TRUE(echo_base.HasFlag(MsgBaseRec::kHasNewPosts));
  EXPECT_TRUE(echo_base.HasFlag(MsgBaseRec::kAddOrigin));

  // The same by raw bytes: every counter moved at its own place, and not
  // one other byte of the four files.
  HostFiles expected = before;
  const size_t at = UserAt(BbsFixture::kCaller);
  AddRaw(&expected.users, at + raw_.post_count, raw_.counter_width, 1);
  AddRaw(&expected.users, at + raw_.email_count, raw_.counter_width, 2);
  AddRaw(&expected.users, at + raw_.feedback_count, raw_.counter_width, 1);
  AddRaw(&expected.users, at + raw_.credit, 4, 2 * kEmailCredit);
  AddRaw(&expected.users, at + raw_.debit, 4, -kPostCredit);
  AddRaw(&expected.users, UserAt(BbsFixture::kOtherUser) + raw_.waiting_mail, 1, 1);
  AddRaw(&expected.users, UserAt(BbsFixture::kSysop) + raw_.waiting_mail, 1, 1);
  const size_t day = TodayAt(before.history);
  AddRaw(&expected.history, day + raw_.history_posts, raw_.history_width, 1);
  AddRaw(&expected.history, day + raw_.history_emails, raw_.history_width, 2);
  AddRaw(&expected.history, day + raw_.history_feedback, raw_.history_width, 1);
  const size_t echo_flags = raw_.base_size + kBaseFlags;
  PutRaw(&expected.bases, echo_flags, 2,
         RawNumber(expected.bases, echo_flags, 2) | raw_.has_new_posts);
  AddRaw(&expected.config, raw_.post_counter, 4, 1);
  EXPECT_SAME_FILE(expected.users, after.users, "USERS.DAT");
  EXPECT_SAME_FILE(expected.history, after.history, "HISTORY.DAT");
  EXPECT_SAME_FILE(expected.bases, after.bases, "MBASES.DAT");
  EXPECT_SAME_FILE(expected.config, after.config, "RENEGADE.DAT");
  EXPECT_EQ(after.config.size(), raw_.config_size);
}

// C2 and C3 take the e-mail base's stem from MEMAIL.DAT; A and B keep
// EMAIL by name, whatever a MEMAIL.DAT beside them says.
TEST_P(GenerationsTest, EmailGoesToTheBaseMemailNames) {
  MsgBaseRec email_base(ProfileOf(HostGeneration::kC2));
  email_base.Set(MsgBaseRec::BaseTitle, "Private Mail");
  email_base.Set(MsgBaseRec::FileStem, "PRIVMAIL");
  std::ofstream(Data("MEMAIL.DAT"), std::ios::binary) << email_base.view();
  fixture::TestReply mail;
  mail.conference = 0;
  mail.to = "MARY SMITH";
  mail.subject = "WHERE DOES THIS GO";

  ASSERT_NO_FATAL_FAILURE(UploadReply(fixture::ReplyFile({mail}), "Tossing your QWK reply packet"));

  const bool later = bbs_.profile().email_base_record;
  std::vector<fixture::StoredMessage> privmail = fixture::ReadMessages(Msgs(), "PRIVMAIL");
  std::vector<fixture::StoredMessage> email = fixture::ReadMessages(Msgs(), "EMAIL");
  ASSERT_EQ(privmail.size(), later ? 1u : 0u);
  ASSERT_EQ(email.size(), later ? 1u : 2u);  // the fixture's mail, and the reply on A and B
  const fixture::StoredMessage& tossed = later ? privmail[0] : email[1];
  EXPECT_EQ(tossed.header.Get(MsgHeaderRec::Subject), "Where Does This Go");
  EXPECT_EQ(tossed.header.Get(MsgHeaderRec::InRecipient(MsgPartyRec::UserNumber)),
            BbsFixture::kOtherUser);
  EXPECT_EQ(std::filesystem::exists(Msgs() + "PRIVMAIL.DAT"), later);
}

INSTANTIATE_TEST_SUITE_P(AllGenerations, GenerationsTest, fixture::EveryGeneration(),
                         fixture::GenerationName());

// A counter the toss raises: 32 bits in C keep their high bits past 65535;
// A's 16-bit word at its largest stays there instead of wrapping to 0.
TEST(GenerationCounterTest, PostCountKeepsItsHighBitsOrHoldsAtItsLargest) {
  struct Case {
    HostGeneration generation;
    int64_t before;
    int64_t after;
    std::string after_bytes;  // PostCount's raw bytes
  } cases[] = {
      {HostGeneration::kC2, 70000, 70001, std::string("\x71\x11\x01\x00", 4)},
      {HostGeneration::kA, 65535, 65535, std::string("\xFF\xFF", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ProfileOf(c.generation).name);
    TransferBench bench(c.generation);
    const RawPlaces raw = RawPlacesOf(c.generation);
    bench.bbs_.user(BbsFixture::kCaller).Set(HostUserRec::PostCount, c.before);
    std::string users;
    for (const HostUserRec& user : bench.bbs_.users()) users += user.view();
    std::ofstream(bench.bbs_.NativeDir("data") + "USERS.DAT", std::ios::binary) << users;
    fixture::TestReply post;
    post.conference = kBaseNumber;

    ASSERT_NO_FATAL_FAILURE(
        bench.UploadReply(fixture::ReplyFile({post}), "Tossing your QWK reply packet"));

    ASSERT_EQ(fixture::ReadMessages(bench.Msgs(), "GENERAL").size(), 3u);
    const HostUserRec caller =
        LoadHostUser(bench.bbs_.Drives(), bench.bbs_.config(), BbsFixture::kCaller).user;
    EXPECT_EQ(caller.Get(HostUserRec::PostCount), c.after);
    const std::string after = ReadFile(bench.bbs_.NativeDir("data") + "USERS.DAT");
    EXPECT_EQ(after.substr(raw.user_size * BbsFixture::kCaller + raw.post_count,
                           static_cast<size_t>(raw.counter_width)),
              c.after_bytes);
  }
}

}  // namespace
}  // namespace ks
