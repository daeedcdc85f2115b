/*
 * Runs whole tosses against a test board and checks what ends up on disk, on the screen and in the
 * log. Bench holds the rig: a test changes bases, setup or users first, calls Start, which also
 * fixes the clock, then writes the packet and tosses it. Reply builds a list record with the
 * fields most tests need. Results are read back through the rig's Stored, DiskUser, Screen and
 * LogText.
 */
#include "door/bluewave/bw_reply_toss.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/host/msg_header_rec.h"
#include "door/bluewave/bw_upl_rec.h"
#include "door/terminal/program_end.h"
#include "tests/fixture/bw_reply_packet.h"
#include "tests/fixture/bw_toss_rig.h"

namespace ks {
namespace {

using fixture::BbsFixture;
using fixture::BwTestReply;
using fixture::BwTossRig;
using H = MsgHeaderRec;
using P = MsgPartyRec;

// What the door adds below a text when the reader's tear is "BWAVE", the default of Bench::Toss.
constexpr char kSignature[] = " * Kovasend offline mail +  [BWAVE]";
// The clock stands here during a toss, so expected dates can be compared exactly.
constexpr int32_t kTossTime = 983800000;

// A rig with GENERAL (1, local) and FIDONET (2, networked), started.
struct Bench {
  // The clock is set after the rig has started, so this time is the one a toss sees.
  void Start() {
    rig.Start();
    rig.clock_.SetSeconds(kTossTime);
  }
  // The list and one text file per reply (its `text` as the file's bytes).
  void Toss(const std::vector<BwTestReply>& replies, const std::vector<std::string>& texts,
            std::string_view tear = "BWAVE") {
    // The tear goes into the list's header and returns in the signature line of the posts.
    rig.Put("KOVABBS.UPL", fixture::UplFile(replies, tear));
    // Stops at the shorter of the two lists, so a reply without a text here gets no file from this
    // helper.
    for (size_t i = 0; i < replies.size() && i < texts.size(); ++i)
      rig.Put(replies[i].text_file_name, texts[i]);
    rig.Toss();
  }
  size_t Posts(std::string_view stem) { return rig.Stored(stem).size(); }
  BwTossRig rig;
};

BwTestReply Reply(std::string_view file, std::string_view tag, std::string_view subject = "Hi") {
  BwTestReply reply;
  reply.text_file_name = std::string(file);
  reply.echo_tag = std::string(tag);
  reply.subject = std::string(subject);
  return reply;
}

// A list as common readers write it: text files named by sequence, CR LF
// lines, a base's FileStem and "EMAIL" as tags, a private e-mail 0x22.
TEST(BwReplyTossTest, ReplyListOfACommonReaderLandsWhereItsTagsSay) {
  // Sends one reply to each kind of place in a single toss, so that wrong routing or counting of
  // one shows beside the others.
  Bench test;
  test.Start();
  const HostUserRec caller_before = test.rig.DiskUser(BbsFixture::kCaller);
  const HostUserRec mary_before = test.rig.DiskUser(BbsFixture::kOtherUser);
  const int32_t counter_before = test.rig.PostCounter();
  // The tag is in lower case and the base's stem in upper case, which only a comparison ignoring
  // case can match.
  BwTestReply chat = Reply("00000.MSG", "fidonet", "Re: Sunday meeting");
  // The stored name is expected to be "Johnny Public": the sender is taken from the caller's
  // account and not simply from this field.
  chat.from = "Johnny";
  chat.to = "Mary Smith";
  BwTestReply mail = Reply("00001.MSG", "EMAIL", "Lunch?");
  mail.to = "Mary Smith";
  mail.message_attr = 0x22;
  BwTestReply news = Reply("00002.MSG", "GENERAL", "News");
  test.Toss({chat, mail, news}, {"See you there.\r\nBring the minutes.\r\n",
                                 "Noon at the diner?\r\n", "Nothing new.\r\n"});

  const auto fido = test.rig.Stored("FIDONET");
  ASSERT_EQ(fido.size(), 1u) << test.rig.Screen();
  EXPECT_EQ(fido[0].header.Get(H::InSender(P::ShownName)), "Johnny Public");
  EXPECT_EQ(fido[0].header.Get(H::InSender(P::RealName)), "John Q Public");
  EXPECT_EQ(fido[0].header.Get(H::InRecipient(P::ShownName)), "Mary Smith");
  EXPECT_EQ(fido[0].header.Get(H::Subject), "Re: Sunday meeting");
  EXPECT_EQ(fido[0].header.Get(H::PostedAt), kTossTime);
  // Guards the indexed reads below. Two text lines and the signature come first, then the lines
  // the networked base adds.
  ASSERT_GE(fido[0].lines.size(), 5u);
  EXPECT_EQ(fido[0].lines[0], "See you there.");
  EXPECT_EQ(fido[0].lines[1], "Bring the minutes.");
  EXPECT_EQ(fido[0].lines[2], kSignature);
  EXPECT_EQ(fido[0].lines[3], "--- Kovasend");  // networked with AddOrigin
  // The networked base is marked as having new posts.
  EXPECT_TRUE(test.rig.DiskBase(1).HasFlag(MsgBaseRec::kHasNewPosts));

  const auto email = test.rig.Stored("EMAIL");
  ASSERT_EQ(email.size(), 1u);
  EXPECT_EQ(email[0].header.Get(H::InRecipient(P::UserNumber)), BbsFixture::kOtherUser);
  EXPECT_EQ(email[0].header.Get(H::InRecipient(P::ShownName)), "Mary Smith");
  EXPECT_EQ(email[0].header.Get(H::InSender(P::ShownName)), "Johnny Public");
  EXPECT_EQ(email[0].header.Get(H::Subject), "Lunch?");
  EXPECT_FALSE(email[0].header.HasStatus(H::kNetmail));
  // The whole list is compared, which also proves that local e-mail gets no network lines after
  // the signature.
  EXPECT_EQ(email[0].lines, (std::vector<std::string>{"Noon at the diner?", kSignature}));

  const auto general = test.rig.Stored("GENERAL");
  ASSERT_EQ(general.size(), 1u);
  EXPECT_EQ(general[0].lines, (std::vector<std::string>{"Nothing new.", kSignature}));

  // Counts: two posts, one e-mail; Mary's waiting mail.
  const HostUserRec caller = test.rig.DiskUser(BbsFixture::kCaller);
  // GENERAL and FIDONET make two posts; the e-mail is counted apart.
  EXPECT_EQ(caller.Get(HostUserRec::PostCount), caller_before.Get(HostUserRec::PostCount) + 2);
  EXPECT_EQ(caller.Get(HostUserRec::EmailCount), caller_before.Get(HostUserRec::EmailCount) + 1);
  // Unchanged because Mary is not user 1.
  EXPECT_EQ(caller.Get(HostUserRec::FeedbackCount), caller_before.Get(HostUserRec::FeedbackCount));
  EXPECT_EQ(test.rig.DiskUser(BbsFixture::kOtherUser).Get(HostUserRec::WaitingMail),
            mary_before.Get(HostUserRec::WaitingMail) + 1);
  // Two, not three: e-mail does not raise the post counter.
  EXPECT_EQ(test.rig.PostCounter(), counter_before + 2);
  EXPECT_TRUE(test.rig.session_.state.MessagesPosted);

  const std::string& screen = test.rig.Screen();
  EXPECT_TRUE(
      BwTossRig::Has(screen, "Tossing your BLUE WAVE reply packet into the message bases:"));
  // The row has fixed columns, 9 characters for the stem and 21 for each name, so "FIDONET" is
  // followed by two blanks and "EMAIL" by four.
  EXPECT_TRUE(BwTossRig::Has(screen,
                             "FIDONET  Johnny Public        Mary Smith           "
                             "Re: Sunday meeting"))
      << screen;
  EXPECT_TRUE(BwTossRig::Has(screen, "EMAIL    Johnny Public        Mary Smith"));
  const std::string log = test.rig.LogText();
  EXPECT_TRUE(BwTossRig::Has(log, " Message to \"Mary Smith\" in base \"FIDONET\"")) << log;
  EXPECT_TRUE(BwTossRig::Has(log, " Message to \"Mary Smith\" in base \"EMAIL\""));
}

TEST(BwReplyTossTest, TheTagDecidesAndTheFileNameOnlyWhenTheTagNamesNothing) {
  // One reply, where it must land and, if nowhere, the words the caller must see.
  struct Case {
    const char* file;
    const char* tag;
    const char* stem;   // where it lands; empty: nowhere
    const char* shown;  // what is shown instead
  };
  // Without a known tag the number minus one is the BaseNumber: 2 gives 1 (GENERAL), 3 gives 2
  // (FIDONET), and 9 gives 8, which does not exist. ".MSG" has no digits and stays area 0, an
  // unknown base, while "X.MSG" fails at its first character and gets the other message.
  for (const Case& c : {
           Case{"5.MSG", "FIDONET", "FIDONET", ""},  // 5 would be base 4: the tag wins
           Case{"3.MSG", "general", "GENERAL", ""},  // 3 would be FIDONET
           Case{"2.MSG", "NOSUCH", "GENERAL", ""},   // BaseNumber 1
           Case{"3.MSG", "", "FIDONET", ""},
           Case{"00007.MSG", "Email", "EMAIL", ""},
           Case{"1.MSG", "OTHER", "EMAIL", ""},
           Case{"0.MSG", "OTHER", "EMAIL", ""},
           Case{"9.MSG", "NOSUCH", "", "Unknown message base."},
           Case{".MSG", "NOSUCH", "", "Unknown message base."},
           Case{"X.MSG", "NOSUCH", "", "Error in message header."},
       }) {
    SCOPED_TRACE(std::string(c.file) + " " + c.tag);
    // A fresh board for each case, so earlier posts cannot disturb the counts or pass for
    // duplicates.
    Bench test;
    test.Start();
    BwTestReply reply = Reply(c.file, c.tag);
    // The cases that land in e-mail need a recipient who exists.
    reply.to = "Mary Smith";
    test.Toss({reply}, {"Text\r\n"});
    // Looking in all three places catches a reply that was posted twice or in the wrong one.
    for (const char* stem : {"GENERAL", "FIDONET", "EMAIL"}) {
      EXPECT_EQ(test.Posts(stem), std::string(stem) == c.stem ? 1u : 0u) << stem;
    }
    if (*c.shown != 0) {
      EXPECT_TRUE(BwTossRig::Has(test.rig.Screen(), c.shown));
    }
  }
}

TEST(BwReplyTossTest, TextFileNamesOutsideTheWorkDirectoryAreNeverOpened) {
  Bench test;
  test.Start();
  // A file one directory up that the name would reach, and a link out.
  const std::string outside = test.rig.bbs_.NativeDir("temp") + "SETUP.KS";
  // The target really exists, so a refusal cannot be put down to a missing file.
  CheckDos(platform::WriteWholeFile({}, outside, "SECRET SETUP\r\n"));
  // The link's own name is a plain one and passes the name check; it is opening as a plain file
  // that turns it away.
  std::filesystem::create_symlink(outside, test.rig.WorkDir() + "LINK.MSG");
  // The good reply comes last, to show that the refusals before it do not end the toss.
  std::vector<BwTestReply> replies = {
      Reply("../SETUP.KS", "GENERAL", "Up"), Reply("LINK.MSG", "GENERAL", "Link"),
      Reply("C:SETUP.KS", "GENERAL", "Drive"), Reply("MISSING.MSG", "GENERAL", "Missing"),
      Reply("00004.MSG", "GENERAL", "Good")};
  test.rig.Put("KOVABBS.UPL", fixture::UplFile(replies));
  test.rig.Put("00004.MSG", "Fine\r\n");
  test.rig.Toss();

  const auto posts = test.rig.Stored("GENERAL");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].header.Get(H::Subject), "Good");
  const std::string& screen = test.rig.Screen();
  // The caller sees the same words for a refused name, a link and a missing file.
  for (const char* name : {"../SETUP.KS", "LINK.MSG", "C:SETUP.KS", "MISSING.MSG"}) {
    EXPECT_TRUE(BwTossRig::Has(
        screen, "Error, message text \"" + std::string(name) + "\" doesn't exist.\r\n\r\n"))
        << name;
  }
  // The log does tell them apart, and counts replies from 1.
  const std::string log = test.rig.LogText();
  EXPECT_TRUE(BwTossRig::Has(log,
                             " Message text \"../SETUP.KS\" of reply 1 refused: not a plain "
                             "file name"))
      << log;
  EXPECT_TRUE(BwTossRig::Has(log,
                             " Message text \"LINK.MSG\" of reply 2 is missing or no plain "
                             "file"));
}

TEST(BwReplyTossTest, ABadRecordLengthRefusesTheListButNotTheConfiguration) {
  // 197 and 321 lie just outside the accepted range of 198 to 320; 0 and 65535 are the extremes of
  // the 16-bit field.
  for (uint16_t length : {0, 197, 321, 65535}) {
    SCOPED_TRACE(length);
    Bench test;
    test.Start();
    std::string list = fixture::UplHeader("BWAVE", length);
    // The body holds 720 bytes, more than a record of 197 or 321 bytes needs, so for those lengths
    // the list is not refused for being short.
    list += fixture::UplRecord(Reply("00000.MSG", "GENERAL"), 320) + std::string(400, '\0');
    test.rig.Put("KOVABBS.UPL", list);
    // The text is in place as well, so nothing but the record length can stop the post.
    test.rig.Put("00000.MSG", "Text\r\n");
    fixture::BwTestConfig config;
    config.keywords = {"kovasend"};
    test.rig.Put("KOVABBS.PDQ", fixture::PdqFile(config));
    test.rig.Toss();
    EXPECT_EQ(test.Posts("GENERAL"), 0u);
    EXPECT_TRUE(BwTossRig::Has(test.rig.Screen(),
                               "The reply list of your packet is damaged; "
                               "none of its replies is tossed."));
    EXPECT_TRUE(BwTossRig::Has(test.rig.LogText(),
                               " Blue Wave reply list KOVABBS.UPL refused: "
                               "record length " +
                                   std::to_string(length)));
    // The keyword reached the user's door record, so the configuration was applied after the list
    // had been refused.
    EXPECT_EQ(test.rig.DiskDoorUser().Get(DoorUserRec::Keyword(0)), "kovasend");
  }
}

// Tells two kinds of empty list apart. With nothing after the header no toss is begun; with a
// fragment after it the toss begins and finds no replies.
TEST(BwReplyTossTest, HeaderOnlyTossesNothingAndNoWholeRecordShowsTheEmptyBanner) {
  {
    Bench test;
    test.Start();
    const HostUserRec before = test.rig.DiskUser(BbsFixture::kCaller);
    test.rig.Put("KOVABBS.UPL", fixture::UplHeader());
    test.rig.Toss();
    EXPECT_FALSE(BwTossRig::Has(test.rig.Screen(), "Tossing your BLUE WAVE"));
    // Compares the record as a whole, so a change to any of its fields would show.
    EXPECT_EQ(test.rig.DiskUser(BbsFixture::kCaller).view(), before.view());
  }
  {
    Bench test;
    test.Start();
    // 100 bytes are less than one record: the list passes the check but the reply count is 0.
    test.rig.Put("KOVABBS.UPL", fixture::UplHeader() + std::string(100, '\0'));
    test.rig.Toss();
    EXPECT_TRUE(BwTossRig::Has(test.rig.Screen(), "Tossing your BLUE WAVE"));
    EXPECT_TRUE(BwTossRig::Has(test.rig.Screen(), "<no messages found in packet>"));
  }
}

TEST(BwReplyTossTest, InactiveRepliesArePassedOver) {
  Bench test;
  test.Start();
  BwTestReply withdrawn = Reply("00000.MSG", "GENERAL", "Withdrawn");
  // The text file of this reply exists, so the flag alone keeps it from being posted.
  withdrawn.message_attr = UplRec::kInactive;
  test.Toss({withdrawn, Reply("00001.MSG", "GENERAL", "Kept")}, {"Gone\r\n", "Here\r\n"});
  const auto posts = test.rig.Stored("GENERAL");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].header.Get(H::Subject), "Kept");
  EXPECT_TRUE(BwTossRig::Has(test.rig.LogText(), " Inactive reply \"Withdrawn\" passed over"));
}

TEST(BwReplyTossTest, ADatedReplyIsKnownAgainInALaterUploadAnUndatedOneOnlyInItsSecond) {
  // The first value is 6400 seconds before the toss time; 0 means that the reply carries no date.
  for (int32_t written_at : {983793600, 0}) {
    SCOPED_TRACE(written_at);
    Bench test;
    test.Start();
    BwTestReply reply = Reply("00000.MSG", "GENERAL", "Twice");
    reply.written_at = written_at;
    // Twice in one packet, in the same second: the second is a duplicate.
    test.Toss({reply, reply}, {"Same\r\n", "Same\r\n"});
    EXPECT_EQ(test.Posts("GENERAL"), 1u);
    EXPECT_TRUE(BwTossRig::Has(test.rig.Screen(), "Skipping duplicate message."));
    // The same packet again an hour later.
    test.rig.clock_.SetSeconds(kTossTime + 3600);
    // The packet is not written again; the files of the first toss are still in the work
    // directory.
    test.rig.Toss();
    // Dated, both copies match the first toss and the count stays 1. Undated, the key takes the
    // new toss time, so the first copy is new and the second repeats it, which makes 2.
    EXPECT_EQ(test.Posts("GENERAL"), written_at != 0 ? 1u : 2u);
    // The header keeps the toss time.
    EXPECT_EQ(test.rig.Stored("GENERAL")[0].header.Get(H::PostedAt), kTossTime);
  }
}

TEST(BwReplyTossTest, NetmailGetsItsAkaAndOnlyTheAttributesTheCallerMayHave) {
  // What the reply asks for, the condition on entry 4, and the NetFlags that must be stored.
  struct Case {
    uint16_t asked;
    const char* immediate_acs;  // NetmailAcs entry 4
    uint16_t flags;
  };
  // NetmailDefaultAttrs 0x0391 gives 0x0381: 0x0010 is never a default.
  for (const Case& c :
       {Case{0x0000, "", 0x0381}, Case{0x0400, "", 0x0383}, Case{0x0400, "s255", 0x0381},
        Case{0x0010, "", 0x0381}, Case{0x1000 | 0x8000, "", 0x8381}}) {
    // The same bit 0x0400 is asked for twice, once with an open condition (0x0381 becomes 0x0383)
    // and once with one the caller fails. Bits 0x0010 and 0x1000 have no table entry and leave no
    // trace, so 0x9000 adds just 0x8000.
    SCOPED_TRACE(c.asked);
    Bench test;
    test.rig.bbs_.setup().Set(SetupRec::NetmailDefaultAttrs, 0x0391);
    // The other entries are emptied so that they pass; entry 4 is set after the loop, which would
    // otherwise wipe it.
    for (int k = 0; k < 10; ++k) test.rig.bbs_.setup().Set(SetupRec::NetmailAcs(k), "");
    test.rig.bbs_.setup().Set(SetupRec::NetmailAcs(4), c.immediate_acs);
    test.Start();
    // By its file name this would be local e-mail, so the tag has to win. The subject looks like a
    // file path, as it would for a file attach, which must not be granted.
    BwTestReply reply = Reply("0.MSG", "NETMAIL", "C:\\AUTOEXEC.BAT");
    // Netmail does not look the name up, so it needs no account on the board.
    reply.to = "Ann Other";
    reply.zone = 21;
    reply.net = 3;
    reply.node = 40;
    reply.point = 5;
    reply.netmail_attr = c.asked;
    test.Toss({reply}, {"Over the net\r\n"});
    // Netmail is kept with the e-mail; the status bit checked below marks it.
    const auto mail = test.rig.Stored("EMAIL");
    ASSERT_EQ(mail.size(), 1u) << test.rig.Screen();
    const MsgHeaderRec& header = mail[0].header;
    EXPECT_TRUE(header.HasStatus(H::kNetmail));
    EXPECT_EQ(header.Get(H::NetFlags), c.flags);
    EXPECT_EQ(header.Get(H::InRecipient(P::Zone)), 21);
    EXPECT_EQ(header.Get(H::InRecipient(P::Point)), 5);
    // Zone 21 is address entry 1, 21:1/100.
    EXPECT_EQ(header.Get(H::InSender(P::Zone)), 21);
    EXPECT_EQ(header.Get(H::InSender(P::Net)), 1);
    EXPECT_EQ(header.Get(H::InSender(P::Node)), 100);
    // The origin line carries the same address that was chosen for the sender.
    EXPECT_EQ(mail[0].lines.back(), " * Origin: Kovasend Test BBS (21:1/100)");
    EXPECT_TRUE(BwTossRig::Has(test.rig.Screen(), "NETMAIL  Johnny Public"));
  }
}

TEST(BwReplyTossTest, PostingRightsAreThoseOfTheQwkTosser) {
  // One way to be refused per case: a single condition or restriction is set and the rest stay
  // open.
  struct Case {
    const char* tag;
    const char* read;
    const char* post;
    uint8_t restriction;
    const char* email;
    const char* netmail;
  };
  const uint8_t p = HostUserRec::kNoPublicPost, e = HostUserRec::kNoEmail;
  for (const Case& c :
       {Case{"GENERAL", "s255", "", 0, "", ""}, Case{"GENERAL", "", "s255", 0, "", ""},
        Case{"GENERAL", "", "", p, "", ""}, Case{"EMAIL", "", "", 0, "s255", ""},
        Case{"EMAIL", "", "", e, "", ""}, Case{"NETMAIL", "", "", 0, "", "s255"},
        Case{"NETMAIL", "", "", e, "", ""}}) {
    SCOPED_TRACE(std::string(c.tag) + " " + c.read + c.post + c.email + c.netmail);
    Bench test;
    test.rig.bases_[0].Set(MsgBaseRec::ReadCondition, c.read);
    test.rig.bases_[0].Set(MsgBaseRec::PostCondition, c.post);
    HostUserRec& caller = test.rig.bbs_.user(BbsFixture::kCaller);
    // The bit is added to the flags the caller already has, so no other right changes.
    caller.Set(HostUserRec::Flags1,
               static_cast<uint8_t>(caller.Get(HostUserRec::Flags1) | c.restriction));
    test.rig.bbs_.config().Set(HostConfigRec::EmailPostCondition, c.email);
    test.rig.bbs_.config().Set(HostConfigRec::NetmailPostCondition, c.netmail);
    test.Start();
    BwTestReply reply = Reply("00000.MSG", c.tag);
    reply.to = "Mary Smith";
    test.Toss({reply}, {"Text\r\n"});
    // One sum is enough, because none of the replies names FIDONET and each must land nowhere.
    EXPECT_EQ(test.Posts("GENERAL") + test.Posts("EMAIL"), 0u);
    // Refused e-mail and netmail get the words about a message base too; the log gives the right
    // that was lacking.
    EXPECT_TRUE(BwTossRig::Has(test.rig.Screen(), "Unknown message base."));
    EXPECT_TRUE(BwTossRig::Has(test.rig.LogText(), "refused: no right to"));
  }
}

TEST(BwReplyTossTest, NamesSubjectAndTearAreStoredAsTheDoorHoldsThem) {
  Bench test;
  test.rig.bases_[0].Set(MsgBaseRec::AnonymousKind, 4);  // any name
  test.Start();
  // 40 characters, four more than are kept.
  BwTestReply reply = Reply("00000.MSG", "GENERAL", std::string(40, 's'));
  // The length is given for a string with a control byte inside. Only the escape byte is dropped,
  // so the printable "[31m" after it stays in the name.
  reply.from = std::string("The\x1B[31m Shadow", 15);
  // The bell byte in the middle goes and "All" is left.
  reply.to = std::string("A\x07ll", 4);
  // The text has no line end, yet must still be stored as a line.
  test.Toss({reply}, {"Text"}, "   ");
  const auto posts = test.rig.Stored("GENERAL");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].header.Get(H::Subject), std::string(36, 's'));
  EXPECT_EQ(posts[0].header.Get(H::InSender(P::ShownName)), "The[31m Shadow");
  EXPECT_EQ(posts[0].header.Get(H::InRecipient(P::ShownName)), "All");
  // A tear of blanks adds nothing to the signature.
  EXPECT_EQ(posts[0].lines, (std::vector<std::string>{"Text", " * Kovasend offline mail +"}));
}

TEST(BwReplyTossTest, EmailToTheSysopIsFeedbackAndAnUnknownNameIsTold) {
  Bench test;
  test.Start();
  const HostUserRec before = test.rig.DiskUser(BbsFixture::kCaller);
  BwTestReply feedback = Reply("00000.MSG", "EMAIL", "Thanks");
  // This name leads to user 1, whose mail counts as feedback as well as e-mail.
  feedback.to = "Sysop";
  BwTestReply nobody = Reply("00001.MSG", "EMAIL", "Hello?");
  nobody.to = "Nobody Here";
  test.Toss({feedback, nobody}, {"Nice board.\r\n", "Anyone?\r\n"});
  const auto mail = test.rig.Stored("EMAIL");
  // The reply to the unknown name is dropped before anything is stored or counted, so one mail
  // remains and both counters rise by one.
  ASSERT_EQ(mail.size(), 1u);
  EXPECT_EQ(mail[0].header.Get(H::InRecipient(P::UserNumber)), BbsFixture::kSysop);
  const HostUserRec after = test.rig.DiskUser(BbsFixture::kCaller);
  EXPECT_EQ(after.Get(HostUserRec::EmailCount), before.Get(HostUserRec::EmailCount) + 1);
  EXPECT_EQ(after.Get(HostUserRec::FeedbackCount), before.Get(HostUserRec::FeedbackCount) + 1);
  EXPECT_TRUE(BwTossRig::Has(test.rig.Screen(), "Unable to find user \"Nobody Here\"!"));
  EXPECT_TRUE(BwTossRig::Has(test.rig.LogText(), " Unable to find user \"Nobody Here\"!"));
}

TEST(BwReplyTossTest, TextOfAnyLineEndsIsStoredLineByLineAndTooLongATextIsCut) {
  Bench test;
  test.Start();
  const std::string long_line(300, 'x');
  // The first text mixes LF, CR and CR LF, has a line of 300 characters and ends without a line
  // end. The second is longer than the door reads.
  test.Toss({Reply("00000.MSG", "GENERAL", "Ends"), Reply("00001.MSG", "GENERAL", "Huge")},
            {"lf\ncr\rcrlf\r\n" + long_line + "\r\nlast", std::string(80000, 'y')});
  const auto posts = test.rig.Stored("GENERAL");
  ASSERT_EQ(posts.size(), 2u);
  // The 300 characters are split into 255 and 45, and the last line is kept although nothing ends
  // it.
  EXPECT_EQ(posts[0].lines, (std::vector<std::string>{"lf", "cr", "crlf", std::string(255, 'x'),
                                                      std::string(45, 'x'), "last", kSignature}));
  // The stored text stays within its 16-bit length and keeps its signature.
  EXPECT_LE(posts[1].text.size(), 65535u);
  // The signature is not part of the text that is cut, so it must still close the message.
  EXPECT_EQ(posts[1].lines.back(), kSignature);
  // Once, for the huge reply: the long line of the other was split without loss.
  EXPECT_EQ(BwTossRig::Count(test.rig.LogText(), " Message text too long; its end was left out"),
            1u);
}

TEST(BwReplyTossTest, PrivateRepliesArePrivateWhereTheBaseAllowsIt) {
  Bench test;
  // Replaces GENERAL by a base that allows private posts; FIDONET stays as it was.
  test.rig.bases_[0] = fixture::PrivateAllowedBase("GENERAL", 1, "General");
  test.Start();
  BwTestReply to_general = Reply("00000.MSG", "GENERAL", "Quiet");
  to_general.message_attr = UplRec::kPrivate;
  BwTestReply to_fido = Reply("00001.MSG", "FIDONET", "Loud");
  to_fido.message_attr = UplRec::kPrivate;
  test.Toss({to_general, to_fido}, {"a\r\n", "b\r\n"});
  EXPECT_TRUE(test.rig.Stored("GENERAL").at(0).header.HasStatus(H::kPrivate));
  // The reply is posted all the same, only without the private bit.
  EXPECT_FALSE(test.rig.Stored("FIDONET").at(0).header.HasStatus(H::kPrivate));
}

TEST(BwReplyTossTest, ATagOfABaseTheCallerMayNotReadIsRefusedNotRedirected) {
  Bench test;
  MsgBaseRec secret = fixture::LocalBase("SECRET", 3, "Secret");
  // The caller fails this condition, but the stem is still in the index, so the tag is recognised
  // and the fallback to the file name is not tried.
  secret.Set(MsgBaseRec::ReadCondition, "s255");
  test.rig.bases_.push_back(secret);
  test.Start();
  // By its file name the reply would go to GENERAL (BaseNumber 1).
  test.Toss({Reply("2.MSG", "SECRET", "Sneaky")}, {"x\r\n"});
  EXPECT_EQ(test.Posts("GENERAL") + test.Posts("SECRET"), 0u);
  EXPECT_TRUE(BwTossRig::Has(test.rig.Screen(), "Unknown message base."));
  // The log names the hidden base; the screen speaks only of an unknown one.
  EXPECT_TRUE(BwTossRig::Has(test.rig.LogText(),
                             " Reply to base \"SECRET\" refused: no right to "
                             "post"));
}

TEST(BwReplyTossTest, AtTheTimeLimitTheTossEndsAndWhatWasPostedIsCounted) {
  Bench test;
  // Two good replies, four that are refused with a pause, and a good one that must not be reached.
  std::vector<BwTestReply> replies = {Reply("00000.MSG", "GENERAL", "One"),
                                      Reply("00001.MSG", "GENERAL", "Two")};
  for (int i = 0; i < 4; ++i) replies.push_back(Reply("9.MSG", "NOSUCH", "Refused"));
  replies.push_back(Reply("00002.MSG", "GENERAL", "Three"));
  test.Start();
  const HostUserRec before = test.rig.DiskUser(BbsFixture::kCaller);
  test.rig.Put("9.MSG", "x\r\n");
  // Three seconds: the third refusal's pause uses up the last of them.
  test.rig.session_.terminal->state().SecondsLeft = 3;
  // Stays empty if the toss returns normally, and the comparison with 0 below then fails.
  std::optional<int> exit_code;
  try {
    test.Toss(replies, {"a\r\n", "b\r\n", "", "", "", "", "c\r\n"});
  } catch (const ProgramEnd& end) {
    exit_code = end.exit_code;
  }
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(test.Posts("GENERAL"), 2u);
  // The third refusal is reply 5. The check before the next one finds no time left, so the log
  // names reply 6.
  EXPECT_TRUE(BwTossRig::Has(test.rig.LogText(),
                             " Time limit reached; the rest of the Blue Wave "
                             "reply list (from reply 6) is not tossed"))
      << test.rig.LogText();
  // The end of the program must not lose the counts: both posts made before the limit are in the
  // user's record on disk.
  EXPECT_EQ(test.rig.DiskUser(BbsFixture::kCaller).Get(HostUserRec::PostCount),
            before.Get(HostUserRec::PostCount) + 2);
  EXPECT_TRUE(test.rig.session_.state.MessagesPosted);
}

}  // namespace
}  // namespace ks
