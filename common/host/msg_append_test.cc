/*
 * Posts through AppendMessage and AppendEmail into a temporary BBS directory and checks the
 * results in the files themselves, mostly by reading them back with the fixture's ReadMessages.
 * The fixture class sets up the configuration, adds bases to MBASES.DAT on request and builds
 * replies with or without a signature. The tests cover positions and lengths, the order of the
 * trailer lines, the HasNewPosts flag, long lines and texts, and what remains after a torn header
 * or a lock that is not granted.
 */
#include "common/host/msg_append.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/host/msg_base_list.h"
#include "common/host/msg_read.h"
#include "common/host/msg_trailer.h"
#include "common/platform/file.h"
#include "common/util/failure.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

using Lines = std::vector<std::string>;
using fixture::BbsFixture;
using fixture::PathStyle;

// GoogleTest builds a new object of this class for each test, so every test has its own directory
// and no posts from another test.
class AppendMessageTest : public ::testing::Test {
 protected:
  explicit AppendMessageTest(PathStyle style = PathStyle::kNative) : bbs_(dir_.path(), style) {
    // An address with a point, for the origin line.
    for (int part = 0; part < 4; ++part) {
      // Entry 4 of the address table becomes 2:250/12.7, which the origin line tests expect for
      // address index 4.
      const uint16_t address[4] = {2, 250, 12, 7};
      bbs_.config().Set(HostConfigRec::NetAddress(4, part), address[part]);
    }
    bbs_.WriteAll();
    drives_ = bbs_.Drives();
  }

  // Adds `base` to MBASES.DAT and opens the list.
  uint64_t AddBase(const MsgBaseRec& base) {
    // The record is added before the list is opened, so the first call works while bases_ is still
    // closed, and each later call opens the list anew.
    uint64_t r = fixture::AddMessageBase(bbs_.NativeDir("data"), base);
    EXPECT_EQ(OpenMessageBases(drives_, bbs_.config(), &bases_), 0);
    return r;
  }
  // Reads the record through bases_, so a test can compare what a post left in the file with the
  // copy the caller holds.
  MsgBaseRec DiskBase(uint64_t r) {
    MsgBaseRec base{GenerationA()};
    ReadMessageBase(bases_, r, &base);
    return base;
  }
  NewMessage Reply(Lines lines, bool signed_reply = true) {
    fixture::FixtureMessage message;
    message.subject = "A reply";
    NewMessage reply{fixture::HeaderOf(message), std::move(lines), std::nullopt};
    // Cleared so that "Local" in a stored header can only have come from the append.
    reply.header.Set(MsgHeaderRec::NetDateText, "");
    if (signed_reply) reply.signature = SignatureLine("Reader");
    return reply;
  }
  // The result refers to drives_ and the fixture's configuration instead of copying them, so it
  // must not outlive the fixture. Its open_bases stays null, so each post here opens and closes
  // the files itself.
  MsgHost Host() { return {drives_, bbs_.config(), bbs_.setup().Get(SetupRec::TearLine)}; }
  std::vector<fixture::StoredMessage> Stored(std::string_view stem) {
    return fixture::ReadMessages(bbs_.NativeDir("msgs"), stem);
  }

  // Must stay ahead of bbs_, which is constructed from dir_.path(): members are built in the order
  // they are declared.
  fixture::TempDir dir_;
  BbsFixture bbs_;
  platform::DriveMap drives_;
  MsgBaseFile bases_;
};

// Passes PathStyle::kDos to the BBS fixture in place of the native default; the set-up and helpers
// are otherwise shared.
class AppendMessageDosPaths : public AppendMessageTest {
 protected:
  AppendMessageDosPaths() : AppendMessageTest(PathStyle::kDos) {}
};

TEST_F(AppendMessageDosPaths, TheFirstPostCreatesBothFilesWithItsTextAtPositionOne) {
  MsgBaseRec base = fixture::LocalBase("GENERAL", 1, "General");
  const uint64_t r = AddBase(base);
  const std::string msgs = bbs_.NativeDir("msgs");
  // The base is listed by now but has no header file, so the post below has to create it.
  ASSERT_FALSE(std::filesystem::exists(msgs + "GENERAL.HDR"));

  PostedMessage first = AppendMessage(Host(), bases_, r, &base, Reply({"Hi all."}));
  EXPECT_EQ(first.index, 0u);
  EXPECT_EQ(first.header.Get(MsgHeaderRec::TextStart), 1);  // the file's first byte
  const std::string signature = SignatureLine("Reader");
  // A stored line is a length byte and its characters: 1 + 7 for "Hi all.", then 1 plus the
  // signature's size.
  const uint16_t length = static_cast<uint16_t>(1 + 7 + 1 + signature.size());
  EXPECT_EQ(first.header.Get(MsgHeaderRec::TextLength), length);
  EXPECT_EQ(first.header.Get(MsgHeaderRec::NetDateText), "Local");
  EXPECT_EQ(std::filesystem::file_size(msgs + "GENERAL.DAT"), length);
  EXPECT_EQ(std::filesystem::file_size(msgs + "GENERAL.HDR"), MsgHeaderRec::kSize);

  PostedMessage second = AppendMessage(Host(), bases_, r, &base, Reply({"Again."}));
  EXPECT_EQ(second.index, 1u);
  // The first text takes positions 1 to `length`, so the second begins at the next one.
  EXPECT_EQ(second.header.Get(MsgHeaderRec::TextStart), 1 + length);

  auto stored = Stored("GENERAL");
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].header, first.header);
  EXPECT_EQ(stored[0].lines, (Lines{"Hi all.", signature}));
  EXPECT_EQ(stored[1].lines, (Lines{"Again.", signature}));
  // The door's reader finds the same lines.
  platform::File dat;
  ASSERT_EQ(OpenTextFile(drives_, FilesOfBase(bbs_.config(), base), &dat), 0);
  Lines lines;
  ASSERT_EQ(ReadMessageText(dat, second.header, &lines), 0);
  EXPECT_EQ(lines, stored[1].lines);
}

TEST_F(AppendMessageTest, TheHeaderIsWrittenAsTheTosserBuiltIt) {
  MsgBaseRec base = fixture::LocalBase("GENERAL", 1, "General");
  const uint64_t r = AddBase(base);
  NewMessage reply = Reply({"x"});
  // This field and the three raw bytes below are ones the append does not fill in, so they must
  // reach the file as they were set.
  reply.header.Set(MsgHeaderRec::StatusBits, 0x42);
  reply.header.data()[258] = 0x12;  // reply count
  reply.header.data()[321] = 0x34;
  reply.header.data()[325] = 0x56;
  PostedMessage posted = AppendMessage(Host(), bases_, r, &base, reply);

  MsgHeaderRec expected = reply.header;
  // Only these three fields may differ from the header passed in. TextLength is taken from the
  // result, as its value is checked in other tests.
  expected.Set(MsgHeaderRec::TextStart, 1);
  expected.Set(MsgHeaderRec::TextLength, posted.header.Get(MsgHeaderRec::TextLength));
  expected.Set(MsgHeaderRec::NetDateText, "Local");
  EXPECT_EQ(Stored("GENERAL").at(0).header, expected);
}

TEST_F(AppendMessageTest, ANetworkedPostEndsWithSignatureTearAndOrigin) {
  struct Case {
    uint8_t address_index;
    const char* origin;
  };
  const Case cases[] = {
      {0, " * Origin: Kovasend Test BBS (1:234/5)"},  // point 0: no ".0"
      {4, " * Origin: Kovasend Test BBS (2:250/12.7)"},
      {200, " * Origin: Kovasend Test BBS (1:234/5)"},  // beyond the table: entry 0
  };
  // Each case gets its own stem and number, so message 0 in its files is the one just posted.
  uint16_t number = 1;
  for (const Case& c : cases) {
    const std::string stem = "NET" + std::to_string(number);
    MsgBaseRec base = fixture::NetworkedBase(stem, number++, "Fido", c.address_index);
    const uint64_t r = AddBase(base);
    AppendMessage(Host(), bases_, r, &base, Reply({"Body one", "Body two"}));
    EXPECT_EQ(Stored(stem).at(0).lines,
              (Lines{"Body one", "Body two", SignatureLine("Reader"), "--- Kovasend", c.origin}))
        << stem;
  }
}

TEST_F(AppendMessageTest, TearAndOriginOnlyForNetworkedBasesWithAddOrigin) {
  // Each of the two bases fails one half of AppendMessage's condition: `local` has the flag but is
  // not networked, `bare` is networked but has no flags at all.
  MsgBaseRec local = fixture::LocalBase("LOCAL", 1, "Local");
  local.SetFlag(MsgBaseRec::kAddOrigin, true);  // not networked: no origin
  MsgBaseRec bare = fixture::NetworkedBase("BARE", 2, "No origin");
  bare.Set(MsgBaseRec::BaseFlags, 0);
  for (MsgBaseRec base : {local, bare}) {
    const uint64_t r = AddBase(base);
    AppendMessage(Host(), bases_, r, &base, Reply({"text"}));
    EXPECT_EQ(Stored(base.Get(MsgBaseRec::FileStem)).at(0).lines,
              (Lines{"text", SignatureLine("Reader")}));
  }
}

TEST_F(AppendMessageTest, HasNewPostsIsSetForNetworkedBasesOnly) {
  struct Case {
    int16_t kind;
    uint16_t flags;
    bool marked;
  };
  // The bit values come from the generation's profile, indexed by flag, so the cases hold no bit
  // numbers of their own.
  const uint16_t* bit = GenerationA().base.flag_bits;
  auto bit_of = [&](MsgBaseFlag flag) { return bit[static_cast<int>(flag)]; };
  const Case cases[] = {
      {0, 0, false},
      {0, bit_of(MsgBaseRec::kPrivateAllowed), false},
      {1, bit_of(MsgBaseRec::kAddOrigin), true},
      {2, 0, true},
      {1, bit_of(MsgBaseRec::kHasNewPosts), true},  // already set: set again
  };
  uint16_t number = 1;
  for (const Case& c : cases) {
    MsgBaseRec base = fixture::LocalBase("B" + std::to_string(number), number, "Base");
    ++number;
    base.Set(MsgBaseRec::BaseKind, c.kind);
    base.Set(MsgBaseRec::BaseFlags, c.flags);
    const uint64_t r = AddBase(base);
    // The whole record is kept for comparison, so a change to any byte other than the flag fails
    // the test as well.
    const MsgBaseRec before = DiskBase(r);
    AppendMessage(Host(), bases_, r, &base, Reply({"text"}));
    MsgBaseRec expected = before;
    if (c.marked) {
      expected.SetFlag(MsgBaseRec::kHasNewPosts, true);
    }
    EXPECT_EQ(DiskBase(r), expected) << "kind " << c.kind << " flags " << c.flags;
    // The caller's copy has to match the file in both outcomes, marked or not.
    EXPECT_EQ(base, expected);
  }
}

TEST_F(AppendMessageTest, ALongReplyLineIsStoredWhole) {
  MsgBaseRec base = fixture::LocalBase("GENERAL", 1, "General");
  const uint64_t r = AddBase(base);
  std::string line;
  // One length byte counts at most 255 characters, so 600 are stored as 255 + 255 + 90. The
  // running alphabet makes a character lost or repeated at a seam show up.
  for (int i = 0; i < 600; ++i) line += static_cast<char>('A' + i % 26);
  AppendMessage(Host(), bases_, r, &base, Reply({"before", line, "after"}, false));
  EXPECT_EQ(
      Stored("GENERAL").at(0).lines,
      (Lines{"before", line.substr(0, 255), line.substr(255, 255), line.substr(510), "after"}));
}

TEST_F(AppendMessageTest, ATextTooLongForItsLengthFieldKeepsItsTrailer) {
  MsgBaseRec base = fixture::NetworkedBase("FIDO", 1, "Fido");
  const uint64_t r = AddBase(base);
  // Each line takes 251 bytes with its length byte, and 300 of them exceed the 65535 that
  // TextLength can hold.
  Lines lines(300, std::string(250, 'q'));  // 75300 bytes stored
  PostedMessage posted = AppendMessage(Host(), bases_, r, &base, Reply(lines));
  EXPECT_TRUE(posted.text_cut);

  auto stored = Stored("FIDO");
  ASSERT_EQ(stored.size(), 1u);
  const Lines& got = stored[0].lines;
  ASSERT_GT(got.size(), 3u);
  EXPECT_EQ(Lines(got.end() - 3, got.end()), (Lines{SignatureLine("Reader"), "--- Kovasend",
                                                    " * Origin: Kovasend Test BBS (1:234/5)"}));
  size_t trailer = 0;
  for (auto it = got.end() - 3; it != got.end(); ++it) trailer += 1 + it->size();
  // The division counts whole lines only. A trailer of 100 bytes would leave 65435, which holds
  // 260 lines (65260 bytes) but not 261 (65511).
  EXPECT_EQ(got.size() - 3, (65535 - trailer) / 251);  // the whole lines that fit
  EXPECT_EQ(std::filesystem::file_size(bbs_.NativeDir("msgs") + "FIDO.DAT"),
            posted.header.Get(MsgHeaderRec::TextLength));
}

TEST_F(AppendMessageTest, EmailGetsNoOriginAndNetmailTheNetmailOrigin) {
  // One message serves both posts: AppendEmail takes it by const reference and fills in a copy of
  // its header, so the first post cannot affect the second.
  NewMessage mail = Reply({"Private words"});
  PostedMessage first = AppendEmail(Host(), mail);
  PostedMessage second = AppendEmail(Host(), mail, 4);
  EXPECT_EQ(first.index, 0u);
  EXPECT_EQ(second.index, 1u);
  auto stored = Stored("EMAIL");
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].lines, (Lines{"Private words", SignatureLine("Reader")}));
  EXPECT_EQ(stored[1].lines, (Lines{"Private words", SignatureLine("Reader"), "--- Kovasend",
                                    " * Origin: Kovasend Test BBS (2:250/12.7)"}));
}

TEST_F(AppendMessageTest, NoTextAtAllIsAnEmptyMessage) {
  // With no own lines, no signature and no address the text has no bytes, yet a header is still
  // written. Its TextStart is 1 because the text file was empty.
  PostedMessage posted = AppendEmail(Host(), Reply({}, false));
  EXPECT_EQ(posted.header.Get(MsgHeaderRec::TextLength), 0);
  EXPECT_EQ(posted.header.Get(MsgHeaderRec::TextStart), 1);
  EXPECT_EQ(Stored("EMAIL").at(0).lines, Lines{});
}

TEST_F(AppendMessageTest, AHeaderTornByAPosterThatDiedIsCutOffBeforeTheNextHeader) {
  // One whole message, then the first bytes of a header whose poster was
  // killed mid-write; its text is in the .DAT, where nothing points at it.
  fixture::FixtureMessage first;
  fixture::WriteEmail(bbs_.NativeDir("msgs"), first);
  const std::string hdr = bbs_.NativeDir("msgs") + "EMAIL.HDR";
  std::string torn;
  ASSERT_EQ(platform::ReadWholeFile(drives_, hdr, &torn), 0);
  // The 100 bytes are less than a whole header, so the file now ends in the middle of record 1.
  torn += std::string(torn).substr(0, 100);
  ASSERT_EQ(platform::WriteWholeFile(drives_, hdr, torn), 0);

  const PostedMessage posted = AppendEmail(Host(), Reply({"x"}));
  // Index 1 shows that the new header took the place of the torn one. Behind those 100 bytes it
  // would have started off a record boundary.
  EXPECT_EQ(posted.index, 1u);
  const auto stored = Stored("EMAIL");  // throws on a partial record
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].lines, (Lines{"x", SignatureLine("Reader")}));
}

TEST_F(AppendMessageTest, AHeaderFileLockedForTenSecondsEndsThePostWith33AndPostsNothing) {
  fixture::FixtureMessage first;
  fixture::WriteEmail(bbs_.NativeDir("msgs"), first);
  const std::string msgs = bbs_.NativeDir("msgs");
  std::string text_before;
  // The post appends its text before it asks for the header lock, so finding these same bytes
  // afterwards shows that the text was cut back.
  ASSERT_EQ(platform::ReadWholeFile(drives_, msgs + "EMAIL.DAT", &text_before), 0);
  // Another node holds the header file and does not let go.
  platform::File other_node;
  ASSERT_EQ(other_node.OpenNative(msgs + "EMAIL.HDR", platform::OpenMode::kReadWrite), 0);
  // Held while AppendEmail runs, so the post gets as far as writing its text and then waits here;
  // the test lasts as long as that wait.
  ASSERT_EQ(other_node.Lock(0, 0), 0);
  try {
    AppendEmail(Host(), Reply({"never posted"}));
    ADD_FAILURE() << "posted without the lock";
  } catch (const DosFailure& failure) {
    EXPECT_EQ(failure.number(), platform::kLockViolation);
  }
  // The text whose header could not be written is gone again.
  std::string text_after;
  ASSERT_EQ(platform::ReadWholeFile(drives_, msgs + "EMAIL.DAT", &text_after), 0);
  EXPECT_EQ(text_after, text_before);
  EXPECT_EQ(Stored("EMAIL").size(), 1u);
}

TEST_F(AppendMessageTest, SignatureLineAddsTheReadersTearWhenItHasOne) {
  EXPECT_EQ(SignatureLine().back(), '+');
  // A name of blanks counts as none, and the next case shows that blanks around a name are dropped
  // before it goes into the brackets.
  EXPECT_EQ(SignatureLine("   "), SignatureLine());
  EXPECT_EQ(SignatureLine("  BWave 3 "), SignatureLine() + "  [BWave 3]");
}

}  // namespace
}  // namespace ks
