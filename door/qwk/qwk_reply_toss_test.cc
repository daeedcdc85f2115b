/*
 * Runs whole reply packets through the toss against a test board and checks what was stored,
 * shown, logged and counted. Most tests build TestReply records, join them with ReplyFile and call
 * Toss; those that must alter the session first call Start, write the file and toss it themselves.
 * The bbs_ object keeps the values from before the toss while DiskUser, DiskBase, Today and
 * PostCounter give what was written, so the two are compared for changes. Conference 1 is the base
 * GENERAL, 2 is the networked FIDONET, and 0 is e-mail.
 */
#include "door/qwk/qwk_reply_toss.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/doorfiles/dupe_rec.h"
#include "common/host/history_rec.h"
#include "common/host/msg_base_list.h"
#include "common/host/msg_trailer.h"
#include "common/platform/file.h"
#include "common/util/failure.h"
#include "common/util/record_file.h"
#include "door/session/session_end.h"
#include "door/terminal/program_end.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/qwk_reply_test_packet.h"
#include "tests/fixture/qwk_toss_rig.h"
#include "tests/fixture/temp_dir.h"
#include "tests/fixture/terminal_rig.h"

namespace ks {
namespace {

using fixture::BbsFixture;
using Lines = std::vector<std::string>;
using fixture::ReplyFile;
using fixture::TestReply;
using fixture::TossRig;
using H = MsgHeaderRec;
using P = MsgPartyRec;

std::string ShownTo(const MsgHeaderRec& header) { return header.Get(H::InRecipient(P::ShownName)); }
std::string ShownFrom(const MsgHeaderRec& header) { return header.Get(H::InSender(P::ShownName)); }

// Each test gets a fresh rig through this base. Tests that try several cases build a TossRig of
// their own in the loop, so that no fingerprints, counters or log lines carry over from one case
// to the next.
class QwkTossTest : public ::testing::Test, protected TossRig {};

TEST_F(QwkTossTest, EmailToTheSysopIsEmailAndFeedback) {
  TestReply reply;
  reply.conference = 0;
  reply.to = "SYSOP";
  reply.subject = "QUESTION";
  reply.lines = {"Can I have more time?"};
  // Copied before the toss, as the counters are checked as differences and not as fixed numbers.
  const HostUserRec caller_before = bbs_.user(BbsFixture::kCaller);
  const int sysop_mail = bbs_.user(BbsFixture::kSysop).Get(HostUserRec::WaitingMail);
  const HistoryRec day_before = bbs_.history().back();
  Toss(ReplyFile({reply}));

  auto mail = Stored("EMAIL");
  ASSERT_EQ(mail.size(), 1u);
  const MsgHeaderRec& header = mail[0].header;
  EXPECT_EQ(ShownTo(header), "Sysop");
  EXPECT_EQ(header.Get(H::InRecipient(P::UserNumber)), BbsFixture::kSysop);
  EXPECT_EQ(ShownFrom(header), "Johnny Public");
  EXPECT_EQ(header.Get(H::Subject), "Question");
  EXPECT_EQ(header.Get(H::StatusBits), 0);
  // This is midnight on 1 January 2000 UTC, where the test clock stands. The reply carries no
  // date, and the posting time would be the toss time even if it did.
  EXPECT_EQ(header.Get(H::PostedAt), 946684800);
  EXPECT_EQ(header.Get(H::WeekDay), 6);  // 1 January 2000 was a Saturday
  EXPECT_EQ(mail[0].lines, (Lines{"Can I have more time?", SignatureLine()}));

  EXPECT_EQ(DiskUser(BbsFixture::kSysop).Get(HostUserRec::WaitingMail), sysop_mail + 1);
  const HostUserRec caller = DiskUser(BbsFixture::kCaller);
  EXPECT_EQ(caller.Get(HostUserRec::EmailCount), caller_before.Get(HostUserRec::EmailCount) + 1);
  // Mail to user 1 raises both the e-mail and the feedback count. The post count here and the
  // board's post counter below must stay as they were.
  EXPECT_EQ(caller.Get(HostUserRec::FeedbackCount),
            caller_before.Get(HostUserRec::FeedbackCount) + 1);
  EXPECT_EQ(caller.Get(HostUserRec::PostCount), caller_before.Get(HostUserRec::PostCount));
  EXPECT_EQ(Today().Get(HistoryRec::Emails), day_before.Get(HistoryRec::Emails) + 1);
  EXPECT_EQ(Today().Get(HistoryRec::Feedback), day_before.Get(HistoryRec::Feedback) + 1);
  EXPECT_EQ(PostCounter(), bbs_.config().Get(HostConfigRec::PostCounter));
  EXPECT_TRUE(session_.state.MessagesPosted);

  EXPECT_NE(Screen().find("Tossing your QWK reply packet into the message bases:"),
            std::string::npos);
  EXPECT_NE(Screen().find("EMAIL    Johnny Public        Sysop                Question"),
            std::string::npos);
  EXPECT_NE(LogText().find(" Message to \"Sysop\" in base \"EMAIL\""), std::string::npos);
}

TEST_F(QwkTossTest, CountersOfPostsEmailsAndFeedbackReachAllThreeFiles) {
  bbs_.setup().Set(SetupRec::PublicPostCredit, 5);
  // A negative credit is booked as a debit: two e-mails at -2 add 4 to Debit, while two posts at 5
  // add 10 to Credit. The feedback is one of the two e-mails.
  bbs_.setup().Set(SetupRec::EmailCredit, -2);
  TestReply post, email, feedback;
  post.subject = "ONE";
  email.conference = feedback.conference = 0;
  email.to = "mary smith";
  feedback.to = "Sam Sysop";
  TestReply other_post = post;
  // Same text and names as the first post but another conference. The conference is part of the
  // fingerprint, so this is no duplicate and both are stored.
  other_post.conference = 2;
  const HostUserRec before = bbs_.user(BbsFixture::kCaller);
  const HistoryRec day_before = bbs_.history().back();
  const int mary_mail = bbs_.user(BbsFixture::kOtherUser).Get(HostUserRec::WaitingMail);
  Toss(ReplyFile({post, email, other_post, feedback}));

  EXPECT_EQ(Stored("GENERAL").size(), 1u);
  EXPECT_EQ(Stored("FIDONET").size(), 1u);
  ASSERT_EQ(Stored("EMAIL").size(), 2u);
  EXPECT_EQ(Stored("EMAIL")[0].header.Get(H::InRecipient(P::UserNumber)), BbsFixture::kOtherUser);
  EXPECT_EQ(DiskUser(BbsFixture::kOtherUser).Get(HostUserRec::WaitingMail), mary_mail + 1);

  const HostUserRec after = DiskUser(BbsFixture::kCaller);
  EXPECT_EQ(after.Get(HostUserRec::PostCount), before.Get(HostUserRec::PostCount) + 2);
  EXPECT_EQ(after.Get(HostUserRec::EmailCount), before.Get(HostUserRec::EmailCount) + 2);
  EXPECT_EQ(after.Get(HostUserRec::FeedbackCount), before.Get(HostUserRec::FeedbackCount) + 1);
  EXPECT_EQ(after.Get(HostUserRec::Credit), before.Get(HostUserRec::Credit) + 2 * 5);
  EXPECT_EQ(after.Get(HostUserRec::Debit), before.Get(HostUserRec::Debit) + 2 * 2);
  EXPECT_EQ(Today().Get(HistoryRec::Posts), day_before.Get(HistoryRec::Posts) + 2);
  EXPECT_EQ(Today().Get(HistoryRec::Emails), day_before.Get(HistoryRec::Emails) + 2);
  EXPECT_EQ(Today().Get(HistoryRec::Feedback), day_before.Get(HistoryRec::Feedback) + 1);
  EXPECT_EQ(PostCounter(), bbs_.config().Get(HostConfigRec::PostCounter) + 2);
  // The session's records are the ones written.
  EXPECT_EQ(session_.host_user, after);
  // The session's copy must match the file; a stale one written back later would undo the count.
  EXPECT_EQ(session_.host_config.Get(HostConfigRec::PostCounter), PostCounter());
}

// The lost reply holds 127 digits and a line end, which fill one block, then a complete forged
// reply starting exactly on a block boundary. A reader that skipped only the header, or one block
// too few, would post "Forged" in GENERAL. Only the reply after it may be stored.
TEST_F(QwkTossTest, UnknownConferenceIsPassedOverWithItsTextBlocks) {
  TestReply forged;
  forged.subject = "FORGED";
  TestReply lost;
  lost.conference = 99;
  // A text block that would read as a header if the text were not passed over.
  lost.raw_text = std::string(127, '9') + kQwkLineEnd + fixture::ReplyBlocks(forged);
  TestReply next;
  next.subject = "STILL READ";
  next.lines = {"Second reply."};
  Toss(ReplyFile({lost, next}));

  auto posts = Stored("GENERAL");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].header.Get(H::Subject), "Still Read");
  EXPECT_EQ(posts[0].lines, (Lines{"Second reply.", SignatureLine()}));
  EXPECT_EQ(Count(Screen(), "Unknown message base."), 1u);
  // One refusal costs one pause of a second.
  EXPECT_EQ(clock_.slept_ms(), 1000);
  EXPECT_NE(LogText().find(" Reply to unknown message base 99"), std::string::npos);
}

// Only the control bytes go: the escape byte is dropped from To but its "[2J" stays as text, and
// proper casing turns it into "[2j". The bell and the 7Fh byte vanish from the subject in the same
// way.
TEST_F(QwkTossTest, NamesAndSubjectArePreparedAndLoseTheirControlBytes) {
  TestReply reply;
  reply.to = "ALL\x1b[2J";
  reply.subject = "RE: HELLO\a WORLD\x7f";
  Toss(ReplyFile({reply}));

  auto posts = Stored("GENERAL");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(ShownTo(posts[0].header), "All[2j");
  EXPECT_EQ(posts[0].header.Get(H::InRecipient(P::RealName)), "All[2j");
  EXPECT_EQ(posts[0].header.Get(H::InRecipient(P::LogonName)), "All[2j");
  EXPECT_EQ(posts[0].header.Get(H::Subject), "Re: Hello World");
  EXPECT_EQ(Screen().find('\x1b'), std::string::npos);
}

// Both replies carry the same typed name. Only base 1 is set to kind 4, so it shows The Phantom
// with mark 5, while base 2 shows the caller with mark 0.
TEST_F(QwkTossTest, FromIsUsedOnlyWhereTheBaseAllowsAnyName) {
  bases_[0].Set(MsgBaseRec::AnonymousKind, 4);
  TestReply any_name;
  any_name.from = "THE PHANTOM";
  TestReply own_name = any_name;
  own_name.conference = 2;
  Toss(ReplyFile({any_name, own_name}));

  ASSERT_EQ(Stored("GENERAL").size(), 1u);
  EXPECT_EQ(ShownFrom(Stored("GENERAL")[0].header), "The Phantom");
  EXPECT_EQ(Stored("GENERAL")[0].header.Get(H::InSender(P::AnonMark)), 5);
  ASSERT_EQ(Stored("FIDONET").size(), 1u);
  EXPECT_EQ(ShownFrom(Stored("FIDONET")[0].header), "Johnny Public");
  EXPECT_EQ(Stored("FIDONET")[0].header.Get(H::InSender(P::AnonMark)), 0);
}

TEST_F(QwkTossTest, TypedNameLeavesNothingOfTheCallersNameBehindIt) {
  // The caller's own name is set first and the typed one over it: the
  // stored field must hold the short name and zero bytes only.
  bases_[0].Set(MsgBaseRec::AnonymousKind, 4);
  // The fixture's caller passes "s50" and fails "s60"; other tests use the second to lock him out.
  bbs_.setup().Set(SetupRec::EmailAnyNameAcs, "s50");
  TestReply post;
  post.from = "AL";
  TestReply email = post;
  email.conference = 0;
  email.to = "MARY SMITH";
  Toss(ReplyFile({post, email}));

  const StrField shown = H::InSender(P::ShownName);
  // The field is a length byte followed by its capacity in characters. For "Al" that is the byte
  // 2, two letters and capacity - 2 zeros, capacity + 1 bytes in all. Comparing raw bytes is
  // needed because Get would stop at the length and hide leftovers of "Johnny Public".
  const std::string expected =
      "\x02"
      "Al" +
      std::string(shown.capacity - 2, '\0');
  for (const char* stem : {"GENERAL", "EMAIL"}) {
    SCOPED_TRACE(stem);
    auto stored = Stored(stem);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].header.view().substr(shown.offset, shown.capacity + 1), expected);
  }
}

// The post comes first so that its base is the last one read when the e-mail is built. The e-mail
// must still follow its own settings: neither the typed name, nor the real name, nor the mark 5
// may carry over.
TEST_F(QwkTossTest, EmailSenderDoesNotFollowTheBaseReadBefore) {
  // The base read last lets any name be shown, and shows real names.
  bases_[0].Set(MsgBaseRec::AnonymousKind, 4);
  bases_[0].SetFlag(MsgBaseRec::kRealNamesOnly, true);
  TestReply post;
  post.from = "THE PHANTOM";
  TestReply email = post;
  email.conference = 0;
  email.to = "MARY SMITH";
  Toss(ReplyFile({post, email}));

  auto mail = Stored("EMAIL");
  ASSERT_EQ(mail.size(), 1u);
  EXPECT_EQ(ShownFrom(mail[0].header), "Johnny Public");
  EXPECT_EQ(mail[0].header.Get(H::InSender(P::AnonMark)), 0);
}

TEST_F(QwkTossTest, EmailSenderFollowsEmailAnyNameAcs) {
  bbs_.setup().Set(SetupRec::EmailAnyNameAcs, "s50");
  TestReply email;
  email.conference = 0;
  email.to = "MARY SMITH";
  email.from = "SANTA CLAUS";
  Toss(ReplyFile({email}));

  ASSERT_EQ(Stored("EMAIL").size(), 1u);
  EXPECT_EQ(ShownFrom(Stored("EMAIL")[0].header), "Santa Claus");
}

// With no text at all a reply is its header block alone, so the stored lines are just those the
// toss adds. The local base gets the signature only and keeps its flags; the networked one also
// gets a tear line and an origin line, and is flagged as having new posts.
TEST_F(QwkTossTest, OnlyNetworkedBasesGetTrailerLinesAndHasNewPosts) {
  TestReply local, networked;
  local.lines = networked.lines = {};  // block count 1
  networked.conference = 2;
  const uint16_t local_flags = bases_[0].Get(MsgBaseRec::BaseFlags);
  Toss(ReplyFile({local, networked}));

  auto general = Stored("GENERAL");
  ASSERT_EQ(general.size(), 1u);
  EXPECT_EQ(general[0].lines, (Lines{SignatureLine()}));
  EXPECT_EQ(DiskBase(0).Get(MsgBaseRec::BaseFlags), local_flags);

  auto fidonet = Stored("FIDONET");
  ASSERT_EQ(fidonet.size(), 1u);
  EXPECT_EQ(fidonet[0].lines,
            (Lines{SignatureLine(), "--- Kovasend", " * Origin: Kovasend Test BBS (1:234/5)"}));
  EXPECT_TRUE(DiskBase(1).HasFlag(MsgBaseRec::kHasNewPosts));
}

// Each case locks one of two targets and sends one reply to each. The reply to the open target
// must still be stored and counted, which shows that a refusal ends neither the toss nor the other
// right.
TEST_F(QwkTossTest, RepliesTheCallerMayNotPostAreRefusedAsUnknownBases) {
  struct Case {
    const char* name;
    std::function<void(BbsFixture&, std::vector<MsgBaseRec>&)> restrict;
    uint16_t refused_conference;  // 0: the e-mail is refused, else that base's post
  } cases[] = {
      {"restriction P",
       [](BbsFixture& bbs, auto&) {
         bbs.user(BbsFixture::kCaller).Set(HostUserRec::Flags1, HostUserRec::kNoPublicPost);
       },
       1},
      {"restriction E",
       [](BbsFixture& bbs, auto&) {
         bbs.user(BbsFixture::kCaller).Set(HostUserRec::Flags1, HostUserRec::kNoEmail);
       },
       0},
      {"ReadCondition",
       [](BbsFixture&, auto& bases) { bases[0].Set(MsgBaseRec::ReadCondition, "s60"); }, 1},
      {"PostCondition",
       [](BbsFixture&, auto& bases) { bases[0].Set(MsgBaseRec::PostCondition, "s60"); }, 1},
      {"EmailPostCondition",
       [](BbsFixture& bbs, auto&) { bbs.config().Set(HostConfigRec::EmailPostCondition, "s60"); },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TossRig rig;
    // Cut down to GENERAL, the only base these cases need.
    rig.bases_.resize(1, MsgBaseRec(GenerationA()));
    c.restrict(rig.bbs_, rig.bases_);
    TestReply post, email;
    email.conference = 0;
    email.to = "MARY SMITH";
    rig.Toss(ReplyFile({post, email}));

    const bool email_refused = c.refused_conference == 0;
    EXPECT_EQ(rig.Stored("GENERAL").size(), email_refused ? 1u : 0u);
    EXPECT_EQ(rig.Stored("EMAIL").size(), email_refused ? 0u : 1u);
    // The screen names no reason, whatever the restriction was; the single "refused" in the log is
    // what tells it from a base that does not exist.
    EXPECT_EQ(Count(rig.Screen(), "Unknown message base."), 1u);
    EXPECT_EQ(Count(rig.LogText(), "refused"), 1u);
    const HostUserRec before = rig.bbs_.user(BbsFixture::kCaller);
    const HostUserRec after = rig.DiskUser(BbsFixture::kCaller);
    EXPECT_EQ(after.Get(HostUserRec::PostCount),
              before.Get(HostUserRec::PostCount) + (email_refused ? 1 : 0));
    EXPECT_EQ(after.Get(HostUserRec::EmailCount),
              before.Get(HostUserRec::EmailCount) + (email_refused ? 0 : 1));
  }
}

// The first and third replies are the same in everything, the second differs in its subject alone.
// Two are therefore stored, two records stand in DUPES.KS, and the post count rises by 2, not 3.
TEST_F(QwkTossTest, TheSameReplyTwiceInOnePacketIsSkippedTheSecondTime) {
  TestReply reply;
  reply.date = "03-05-01";
  reply.time = "11:58";
  TestReply other = reply;
  other.subject = "ANOTHER";
  Toss(ReplyFile({reply, other, reply}));

  EXPECT_EQ(Stored("GENERAL").size(), 2u);
  EXPECT_EQ(Count(Screen(), "Skipping duplicate message."), 1u);
  EXPECT_EQ(Count(LogText(), " Skipped duplicate message"), 1u);
  std::string dupes;
  CheckDos(
      platform::ReadWholeFile(platform::DriveMap(), bbs_.NativeDir("door") + "DUPES.KS", &dupes));
  ASSERT_EQ(dupes.size(), 2 * DupeRec::kSize);
  EXPECT_EQ(DupeRec(dupes.substr(0, DupeRec::kSize)).Get(DupeRec::AreaKey), 1);
  EXPECT_EQ(DupeRec(dupes.substr(0, DupeRec::kSize)).Get(DupeRec::Source), "QWK");
  // 5 March 2001, 11:58 UTC, from "03-05-01" and "11:58". The record holds the time the reply was
  // written, not the time of the toss.
  EXPECT_EQ(DupeRec(dupes.substr(0, DupeRec::kSize)).Get(DupeRec::PostedAt), 983793480);
  EXPECT_EQ(DiskUser(BbsFixture::kCaller).Get(HostUserRec::PostCount),
            bbs_.user(BbsFixture::kCaller).Get(HostUserRec::PostCount) + 2);
}

// Names, subject and written minute are equal, so only the text tells the three apart. The e-mail
// copies have no date and fall back on the toss time, which is the same second for all on the test
// clock; again the text alone must keep them distinct.
TEST_F(QwkTossTest, DifferentRepliesInOneThreadAreAllPosted) {
  std::vector<TestReply> replies;
  for (const char* text : {"Count me in.", "Make it noon.", "I will bring dessert."}) {
    TestReply reply;
    reply.date = "03-05-01";
    reply.time = "11:58";
    reply.to = "JANE ROE";
    reply.subject = "RE: LUNCH";
    reply.lines = {text};
    replies.push_back(reply);
  }
  // The same three to e-mail, written without a date.
  for (TestReply reply : std::vector<TestReply>(replies)) {
    reply.conference = 0;
    reply.to = "MARY SMITH";
    reply.date = reply.time = "";
    // The loop walks a copy of the list, because appending to a vector while iterating over it
    // would invalidate the iterators.
    replies.push_back(reply);
  }
  Toss(ReplyFile(replies));

  ASSERT_EQ(Stored("GENERAL").size(), 3u);
  EXPECT_EQ(Stored("GENERAL")[2].lines.front(), "I will bring dessert.");
  ASSERT_EQ(Stored("EMAIL").size(), 3u);
  EXPECT_EQ(Count(Screen(), "Skipping duplicate message."), 0u);
}

// The second upload, a day later, skips the two dated replies, as their written time gives the
// same fingerprint again. The undated one was recorded under the second of its first toss, so it
// counts as new: GENERAL goes from 2 to 3 posts and the caller's post count rises by 3 over both
// visits.
TEST_F(QwkTossTest, PacketUploadedAgainInALaterVisitPostsNothing) {
  TestReply post;
  post.date = "03-05-01";
  post.time = "11:58";
  post.subject = "RE: LUNCH";
  TestReply email = post;
  email.conference = 0;
  email.to = "MARY SMITH";
  TestReply undated = post;  // no date of its own: known only by its toss time
  undated.date = undated.time = "";
  undated.subject = "UNDATED";
  const std::string packet = ReplyFile({post, email, undated});
  Toss(packet);
  ASSERT_EQ(Stored("GENERAL").size(), 2u);
  ASSERT_EQ(Stored("EMAIL").size(), 1u);
  const int32_t first_toss = Stored("GENERAL")[0].header.Get(H::PostedAt);

  // The next day the caller uploads the same packet again, with a new
  // visit's time.
  clock_.Advance(86400 * 1000);
  // Lets the terminal book the day that has just passed before the new visit's time is set. In the
  // other order those 86400 seconds would use up the 3600.
  session_.terminal->KeepTimeAndCarrier();
  session_.terminal->state().SecondsLeft = 3600;
  WriteReplyFile(packet);
  TossQwkReplies(session_);

  auto posts = Stored("GENERAL");
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[0].header.Get(H::PostedAt), first_toss);  // the toss time, not the written one
  EXPECT_EQ(posts[2].header.Get(H::Subject), "Undated");
  EXPECT_EQ(posts[2].header.Get(H::PostedAt), first_toss + 86400);
  EXPECT_EQ(Stored("EMAIL").size(), 1u);
  EXPECT_EQ(Count(Screen(), "Skipping duplicate message."), 2u);
  EXPECT_EQ(DiskUser(BbsFixture::kCaller).Get(HostUserRec::PostCount),
            bbs_.user(BbsFixture::kCaller).Get(HostUserRec::PostCount) + 3);
}

// In the base that allows private messages "*" and "+" are kept as private, while a blank and "-"
// are public. The fifth reply is marked "*" too but goes to GENERAL, which does not allow it, and
// must be posted publicly.
TEST_F(QwkTossTest, PrivateMarkIsKeptOnlyWherePrivateMessagesAreAllowed) {
  bases_.push_back(fixture::PrivateAllowedBase("PRIVATE", 3, "Private"));
  struct {
    char status;
    uint16_t conference;
    uint8_t status_bits;
  } cases[] = {{'*', 3, H::kPrivate}, {'+', 3, H::kPrivate}, {' ', 3, 0}, {'-', 3, 0}, {'*', 1, 0}};
  std::vector<TestReply> replies;
  for (const auto& c : cases) {
    TestReply reply;
    reply.status = c.status;
    reply.conference = c.conference;
    // Without a subject of its own, two replies to one base could share a fingerprint and be
    // skipped as duplicates.
    reply.subject = std::string("STATUS ") + c.status;  // no two alike
    replies.push_back(reply);
  }
  Toss(ReplyFile(replies));

  auto priv = Stored("PRIVATE");
  ASSERT_EQ(priv.size(), 4u);
  // Posts are stored in packet order, so the first four cases line up with the four stored
  // messages.
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(priv[i].header.Get(H::StatusBits), cases[i].status_bits) << cases[i].status;
  }
  ASSERT_EQ(Stored("GENERAL").size(), 1u);
  EXPECT_EQ(Stored("GENERAL")[0].header.Get(H::StatusBits), 0);
}

// The number field is read only when the word is blank. So word 2 with "1" goes to base 2, word 0
// with "1" is e-mail, and a blank word with "1" goes to base 1. A blank word with "7" names no
// base here, and an empty field names none at all; both show the same message but are logged
// differently.
TEST_F(QwkTossTest, ConferenceIsTheWordUnlessTheWordIsBlank) {
  constexpr uint16_t kBlank = 0x2020;  // two blanks, as old readers leave it
  struct {
    uint16_t word;
    const char* ascii;
    const char* subject;
  } cases[] = {
      {2, "1", "WORD WINS"},            // both filled: the word
      {0, "1", "EMAIL WITH A NUMBER"},  // the field may hold a message number
      {kBlank, "1", "BLANK WORD"},      // the base the field names
      {kBlank, "0", "BLANK WORD EMAIL"},
      {kBlank, "7", "NO BASE SEVEN"},    // unknown base
      {kBlank, "", "NO NUMBER AT ALL"},  // unknown base
  };
  std::vector<TestReply> replies;
  for (const auto& c : cases) {
    TestReply reply;
    reply.conference = c.word;
    reply.number_text = c.ascii;
    reply.to = "MARY SMITH";
    reply.subject = c.subject;
    replies.push_back(reply);
  }
  Toss(ReplyFile(replies));

  EXPECT_EQ(Subjects("FIDONET"), (Lines{"Word Wins"}));
  EXPECT_EQ(Subjects("GENERAL"), (Lines{"Blank Word"}));
  EXPECT_EQ(Subjects("EMAIL"), (Lines{"Email With A Number", "Blank Word Email"}));
  EXPECT_EQ(Count(Screen(), "Unknown message base."), 2u);
  EXPECT_NE(LogText().find(" Reply to unknown message base 7 passed over"), std::string::npos);
  EXPECT_NE(LogText().find(" Reply without a conference number passed over"), std::string::npos);
}

// The good reply fills blocks 1 and 2, so the broken header stands at block 3, which the log must
// name. Without a usable count the start of the next reply is unknown, so "After" must not be
// posted even though it is well formed. The good post stays stored and counted.
TEST_F(QwkTossTest, BadHeaderEndsTheTossAndKeepsWhatWasPosted) {
  for (const char* count : {"0", "JUNK", "99999"}) {
    SCOPED_TRACE(count);
    TossRig rig;
    TestReply good, bad, after;
    bad.count_text = count;
    bad.subject = "BAD";
    after.subject = "AFTER";
    rig.Toss(ReplyFile({good, bad, after}));

    auto posts = rig.Stored("GENERAL");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].header.Get(H::Subject), "Hello");
    EXPECT_EQ(Count(rig.Screen(), "the rest of"), 1u);
    const std::string log = rig.LogText();
    EXPECT_NE(log.find("! "), std::string::npos);
    EXPECT_NE(log.find(" at block 3"), std::string::npos);
    EXPECT_EQ(rig.DiskUser(BbsFixture::kCaller).Get(HostUserRec::PostCount),
              rig.bbs_.user(BbsFixture::kCaller).Get(HostUserRec::PostCount) + 1);
    EXPECT_TRUE(rig.session_.state.MessagesPosted);
  }
}

// Stored lines hold at most 255 characters, so 600 become 255 + 255 + 90. The short line after
// them must start a line of its own and not join the remainder.
TEST_F(QwkTossTest, LongLinesAreStoredWhole) {
  TestReply reply;
  reply.lines = {std::string(600, 'x'), "short"};
  Toss(ReplyFile({reply}));

  auto posts = Stored("GENERAL");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].lines, (Lines{std::string(255, 'x'), std::string(255, 'x'),
                                   std::string(90, 'x'), "short", SignatureLine()}));
}

// Three ways to have no recipient: a name not in the index, one whose user is deleted, and an
// index entry pointing at a record past the end of USERS.DAT.
TEST_F(QwkTossTest, UnknownRecipientIsShownLoggedAndNotPosted) {
  // An index entry left behind by a deleted user: USERS.DAT ends at 3.
  UserIndexRec stale;
  stale.Set(UserIndexRec::Name, "STALE USER");
  stale.Set(UserIndexRec::UserNumber, 9);
  bbs_.user_index().push_back(stale);
  TestReply email;
  email.conference = 0;
  email.to = "NOBODY HERE";
  TestReply gone = email;
  gone.to = "GONE AWAY";  // listed in the index, but deleted
  TestReply stale_reply = email;
  stale_reply.to = "STALE USER";
  TestReply post;  // the rest of the packet is still tossed
  Toss(ReplyFile({email, gone, stale_reply, post}));

  EXPECT_TRUE(Stored("EMAIL").empty());
  // The lookup comes before anything is appended, so not even an empty mail file may appear.
  EXPECT_FALSE(std::filesystem::exists(bbs_.NativeDir("msgs") + "EMAIL.DAT"));
  for (const char* name : {"Nobody Here", "Gone Away", "Stale User"}) {
    const std::string text = std::string("Unable to find user \"") + name + "\"!";
    EXPECT_NE(Screen().find(text), std::string::npos) << name;
    EXPECT_NE(LogText().find("+ "), std::string::npos);
    EXPECT_NE(LogText().find(" " + text), std::string::npos) << name;
  }
  EXPECT_EQ(Stored("GENERAL").size(), 1u);
  EXPECT_EQ(DiskUser(BbsFixture::kCaller).Get(HostUserRec::EmailCount),
            bbs_.user(BbsFixture::kCaller).Get(HostUserRec::EmailCount));
}

// The smallest file with a reply would be 256 bytes, the reader's block and one header block. The
// last case has 255 bytes, one short of it.
TEST_F(QwkTossTest, FileWithoutAWholeReplyBlockIsToldAndTouchesNothing) {
  const std::string files[] = {
      "short",                                         // too short for its first block
      "",                                              // empty
      fixture::ReaderBlock(),                          // the reader's block alone
      fixture::ReaderBlock() + std::string(127, ' '),  // and a part of a block
  };
  for (const std::string& file : files) {
    SCOPED_TRACE(file.size());
    TossRig rig;
    rig.Toss(file);
    // The check for replies comes before the toss begins, so its opening line must not be shown
    // either.
    EXPECT_EQ(rig.Screen().find("Tossing"), std::string::npos);
    EXPECT_EQ(Count(rig.Screen(), "Your reply packet holds no replies."), 1u);
    EXPECT_NE(rig.LogText().find("! "), std::string::npos);
    EXPECT_NE(rig.LogText().find(" QWK reply file KOVABBS.MSG holds no replies; nothing tossed"),
              std::string::npos);
    // Whole records are compared, so a change to any field of the user or of the day's history
    // would fail, not just one to the counters.
    EXPECT_EQ(rig.DiskUser(BbsFixture::kCaller), rig.bbs_.user(BbsFixture::kCaller));
    EXPECT_EQ(rig.Today(), rig.bbs_.history().back());
    EXPECT_EQ(rig.PostCounter(), rig.bbs_.config().Get(HostConfigRec::PostCounter));
    EXPECT_FALSE(rig.session_.state.MessagesPosted);
  }
}

// The session is started without writing a reply file, as if the packet had been unpacked and
// lacked it.
TEST_F(QwkTossTest, PacketWithoutTheMsgFileIsToldAndLogged) {
  Start();
  TossQwkReplies(session_);
  EXPECT_NE(Screen().find("Your reply packet holds no KOVABBS.MSG."), std::string::npos);
  EXPECT_NE(LogText().find(" QWK reply packet holds no KOVABBS.MSG"), std::string::npos);
  EXPECT_EQ(DiskUser(BbsFixture::kCaller), bbs_.user(BbsFixture::kCaller));
}

// Whatever the unpacking left, the reply file is read only as a plain file:
// never through a link, never from a fifo (which would block the door).
TEST(QwkTossPlainFileTest, ReplyFileThatIsNoPlainFileIsNotRead) {
  for (const char* kind : {"link", "dangling link", "fifo", "directory"}) {
    SCOPED_TRACE(kind);
    TossRig rig;
    rig.Start();
    const std::string outside = rig.bbs_.NativeDir("data") + "OUTSIDE.MSG";
    // A valid packet lies outside the work directory. If the link were followed, its reply would
    // land in GENERAL and the last check would fail.
    CheckDos(platform::WriteWholeFile({}, outside, ReplyFile({TestReply()})));
    const std::string name = rig.bbs_.NativeDir("temp") + "1/KOVABBS.MSG";
    const std::string_view what = kind;
    if (what == "link") std::filesystem::create_symlink(outside, name);
    if (what == "dangling link") std::filesystem::create_symlink(outside + ".GONE", name);
    if (what == "fifo") {
      // Nobody writes to this fifo, so a plain open for reading would wait forever and the test
      // would hang.
      ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
    }
    if (what == "directory") std::filesystem::create_directory(name);
    TossQwkReplies(rig.session_);
    // All four kinds must end in the same message as a missing file.
    EXPECT_NE(rig.Screen().find("Your reply packet holds no KOVABBS.MSG."), std::string::npos);
    EXPECT_TRUE(rig.Stored("GENERAL").empty());
  }
}

TEST_F(QwkTossTest, WithoutAutoUploadTheTossEndsWithAPause) {
  Start();
  session_.state.AutoUpload = false;
  WriteReplyFile(ReplyFile({TestReply()}));
  // The key is queued before the toss, so the pause finds it at once.
  keyboard_.Press("x");
  TossQwkReplies(session_);
  EXPECT_EQ(Stored("GENERAL").size(), 1u);
  EXPECT_FALSE(keyboard_.KeyWaiting());  // the pause took the key
}

// The access check belongs to ProcessQwkReply; TossQwkReplies has none, so this test has to go
// through the former.
TEST_F(QwkTossTest, CallerWithoutQwkAccessIsToldAndNothingIsTossed) {
  bbs_.setup().Set(SetupRec::QwkAcs, "s60");
  Start();
  WriteReplyFile(ReplyFile({TestReply()}));
  ProcessQwkReply(session_);
  EXPECT_TRUE(Stored("GENERAL").empty());
  EXPECT_NE(Screen().find("Your access level does not allow you to upload QWK replies."),
            std::string::npos);
  EXPECT_NE(LogText().find(" QWK reply packet not tossed: no QWK access"), std::string::npos);
  EXPECT_EQ(DiskUser(BbsFixture::kCaller), bbs_.user(BbsFixture::kCaller));

  // The session works from its own setup record, so the change is made there and not in bbs_. The
  // refusal left the reply file in place, and the second call tosses it without a new upload.
  session_.setup.Set(SetupRec::QwkAcs, "s50");
  ProcessQwkReply(session_);
  EXPECT_EQ(Stored("GENERAL").size(), 1u);
}

// Refusals of all kinds, each with its own subject.
std::vector<TestReply> Refusals(int unknown_bases, int unknown_users) {
  std::vector<TestReply> replies;
  for (int i = 0; i < unknown_bases; ++i) {
    TestReply reply;
    reply.conference = 99;
    reply.subject = "LOST " + std::to_string(i);
    replies.push_back(reply);
  }
  for (int i = 0; i < unknown_users; ++i) {
    TestReply reply;
    reply.conference = 0;
    // These differ in To; conference 0 sends them to the user lookup, where they fail.
    reply.to = "NOBODY " + std::to_string(i);
    replies.push_back(reply);
  }
  return replies;
}

// Of 200 refusals only the first five pause, which gives 5000 ms; the limit is shared by unknown
// bases and unknown users. The other 195 are still shown and logged, and the post at the end still
// goes out.
TEST_F(QwkTossTest, OnlyFiveRefusalsOfAPacketPauseAndEveryOneIsShownAndLogged) {
  std::vector<TestReply> replies = Refusals(100, 100);
  TestReply last;
  last.subject = "AFTER THEM";
  replies.push_back(last);
  Toss(ReplyFile(replies));

  EXPECT_EQ(clock_.slept_ms(), 5 * 1000);
  EXPECT_EQ(Count(Screen(), "Unknown message base."), 100u);
  EXPECT_EQ(Count(LogText(), " Reply to unknown message base 99 passed over"), 100u);
  EXPECT_EQ(Count(Screen(), "Unable to find user \"Nobody "), 100u);
  // 100 unknown bases, 100 unknown users and 1 post make 201 lines with this marker.
  EXPECT_EQ(Count(LogText(), "+ "), 201u);  // the refusals and the post
  EXPECT_NE(LogText().find(" Unable to find user \"Nobody 99\"!"), std::string::npos);
  EXPECT_EQ(Subjects("GENERAL"), (Lines{"After Them"}));
}

// Each reply takes two blocks, so the posts start at blocks 1 and 3 and the refusals at 5, 7, 9
// and 11. Three one-second pauses use up the three seconds, and the check before the fourth
// refusal stops the toss there. The log therefore names block 11, and only three refusals are
// logged.
TEST_F(QwkTossTest, AtTheTimeLimitTheTossEndsAfterTheReplyInHand) {
  TestReply one, two, three;
  one.subject = "ONE";
  two.subject = "TWO";
  three.subject = "THREE";
  std::vector<TestReply> replies = {one, two};
  for (const TestReply& refused : Refusals(4, 0)) replies.push_back(refused);
  replies.push_back(three);
  const HostUserRec before = bbs_.user(BbsFixture::kCaller);
  Start();
  // Three seconds: the third refusal's pause uses up the last of them.
  session_.terminal->state().SecondsLeft = 3;
  // A value means that the visit ended during the toss, here with exit code 0; a toss that returns
  // normally gives nullopt.
  EXPECT_EQ(TossEndingVisit(ReplyFile(replies)), 0);

  EXPECT_EQ(Subjects("GENERAL"), (Lines{"One", "Two"}));
  EXPECT_EQ(Count(LogText(), " Reply to unknown message base 99"), 3u);
  EXPECT_NE(
      LogText().find(
          " Time limit reached; the rest of the QWK reply packet (from block 11) is not tossed"),
      std::string::npos);
  EXPECT_NE(Screen().find("* Daily time limit has been exceeded!"), std::string::npos);
  // The two posts are counted.
  EXPECT_EQ(DiskUser(BbsFixture::kCaller).Get(HostUserRec::PostCount),
            before.Get(HostUserRec::PostCount) + 2);
  EXPECT_EQ(PostCounter(), bbs_.config().Get(HostConfigRec::PostCounter) + 2);
  EXPECT_TRUE(session_.state.MessagesPosted);
}

// The carrier is dropped at two moments, once in a pause and once while a row is being sent. In
// both, the post and the e-mail were already made, so both must be counted and the recipient's
// waiting mail raised although the visit ends early.
TEST_F(QwkTossTest, ALostCarrierEndsTheTossAndWhatWasPostedIsCounted) {
  TestReply post, email, after;
  post.subject = "POSTED";
  email.conference = 0;
  email.to = "MARY SMITH";
  after.subject = "AFTER";
  std::vector<TestReply> replies = {post, email};
  for (const TestReply& refused : Refusals(3, 0)) replies.push_back(refused);
  replies.push_back(after);
  const std::string packet = ReplyFile(replies);

  // How many bytes the whole toss shows the caller.
  size_t all_bytes = 0;
  {
    TossRig rig;
    rig.remote_ = true;
    rig.Start();
    rig.line_->ClearSent();
    // Run with the carrier kept, this toss must finish; its byte count is the upper bound for the
    // runs below.
    EXPECT_EQ(rig.TossEndingVisit(packet), std::nullopt);
    all_bytes = rig.line_->sent().size();
  }
  const struct {
    const char* when;
    // Each case sets up its own way of losing the line, by elapsed time or by bytes sent. At 1500
    // ms the first pause is over and the second is half done.
    std::function<void(fixture::FakeLine&)> drop;
    Lines posted;
    int emails;
  } cases[] = {
      // In the second refusal's pause: noticed before the third.
      {"between replies",
       [](fixture::FakeLine& line) { line.DropCarrierAtMs(1500); },
       {"Posted"},
       1},
      // In the middle of the e-mail's row, after it was posted.
      {"while a row is shown",
       [&](fixture::FakeLine& line) {
         TossRig calibrate;
         calibrate.remote_ = true;
         calibrate.Start();
         calibrate.line_->ClearSent();
         calibrate.TossEndingVisit(ReplyFile({post, email}));
         // The rig above tossed only the first two replies, so its output ends with the e-mail's
         // row. Ten bytes less falls inside that row, whatever its exact length.
         line.DropCarrierAfterBytes(calibrate.line_->sent().size() - 10);
       },
       {"Posted"},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    TossRig rig;
    rig.remote_ = true;
    const HostUserRec before = rig.bbs_.user(BbsFixture::kCaller);
    const int mary_mail = rig.bbs_.user(BbsFixture::kOtherUser).Get(HostUserRec::WaitingMail);
    rig.Start();
    rig.line_->ClearSent();
    c.drop(*rig.line_);
    EXPECT_EQ(rig.TossEndingVisit(packet), 0);

    // Fewer bytes than the full run show that the toss really was cut off and did not reach its
    // end.
    EXPECT_LT(rig.line_->sent().size(), all_bytes);
    EXPECT_EQ(rig.Subjects("GENERAL"), c.posted);
    EXPECT_EQ(rig.Stored("EMAIL").size(), static_cast<size_t>(c.emails));
    EXPECT_NE(rig.LogText().find("? "), std::string::npos);
    EXPECT_NE(rig.LogText().find(" Carrier lost!"), std::string::npos);
    const HostUserRec after_toss = rig.DiskUser(BbsFixture::kCaller);
    EXPECT_EQ(after_toss.Get(HostUserRec::PostCount), before.Get(HostUserRec::PostCount) + 1);
    EXPECT_EQ(after_toss.Get(HostUserRec::EmailCount),
              before.Get(HostUserRec::EmailCount) + c.emails);
    // Fails if the waiting mail were raised only after the row is shown, as the second case loses
    // the carrier within that row.
    EXPECT_EQ(rig.DiskUser(BbsFixture::kOtherUser).Get(HostUserRec::WaitingMail),
              mary_mail + c.emails);
    EXPECT_TRUE(rig.session_.state.MessagesPosted);
  }
}

}  // namespace
}  // namespace ks
