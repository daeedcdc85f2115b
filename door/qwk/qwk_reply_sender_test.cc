/*
 * Checks how a reply's sender is built from the caller's record, the rules of the target and the
 * name typed in the packet. Each table row goes through QwkBaseSender or QwkEmailSender, and the
 * shown name and the anonymity mark are compared. The stored real and logon names must stay the
 * caller's own in every row, so a typed name can change only what is displayed.
 */
#include "door/qwk/qwk_reply_sender.h"

#include <gtest/gtest.h>

#include <string>

namespace ks {
namespace {

// The logon and real names differ, so a result of Johnny Public or John Q Public tells which field
// was used.
HostUserRec Caller() {
  HostUserRec caller{GenerationA()};
  caller.Set(HostUserRec::Name, "JOHNNY PUBLIC");
  caller.Set(HostUserRec::RealName, "John Q Public");
  return caller;
}

TEST(QwkReplySenderTest, PreparedTextDropsTrailingBlanksAndProperCases) {
  EXPECT_EQ(PreparedText("RE: HELLO WORLD  "), "Re: Hello World");
  EXPECT_EQ(PreparedText("mary smith"), "Mary Smith");
  EXPECT_EQ(PreparedText("   "), "");
}

TEST(QwkReplySenderTest, BaseSenderIsTheCallerUnlessTheBaseAllowsAnyName) {
  struct Case {
    uint8_t kind;
    bool real_names_only;
    std::string from;
    std::string shown;
    // Expected mark by kind: 0 gives 0, 1 and 2 give 1, 4 gives 5, and both 3 and 9 give 4.
    uint8_t mark;
  } cases[] = {
      {0, false, "FAKE SYSOP", "Johnny Public", 0},
      {0, true, "FAKE SYSOP", "John Q Public", 0},
      {1, false, "FAKE SYSOP", "Johnny Public", 1},
      {2, true, "FAKE SYSOP", "John Q Public", 1},
      {3, false, "FAKE SYSOP", "Johnny Public", 4},
      {4, false, "FAKE SYSOP", "Fake Sysop", 5},
      {4, true, "fake sysop ", "Fake Sysop", 5},
      {4, false, "", "Johnny Public", 5},  // nothing typed: his own name
      {9, false, "FAKE SYSOP", "Johnny Public", 4},
  };
  for (const Case& c : cases) {
    MsgBaseRec base{GenerationA()};
    base.Set(MsgBaseRec::AnonymousKind, c.kind);
    if (c.real_names_only) base.SetFlag(MsgBaseRec::kRealNamesOnly, true);
    const MsgPartyRec sender = QwkBaseSender(Caller(), base, c.from);
    SCOPED_TRACE(testing::Message() << "kind " << int{c.kind} << " from " << c.from);
    EXPECT_EQ(sender.Get(MsgPartyRec::ShownName), c.shown);
    EXPECT_EQ(sender.Get(MsgPartyRec::AnonMark), c.mark);
    EXPECT_EQ(sender.Get(MsgPartyRec::RealName), "John Q Public");
    EXPECT_EQ(sender.Get(MsgPartyRec::LogonName), "JOHNNY PUBLIC");
  }
}

// Any-name access wins over the mode: an empty typed name then shows Johnny Public even in mode 1.
// Without it, mode 1 shows the real name, and mode 2 does so only when the typed name matches it,
// ignoring case and trailing blanks. Modes 0 and 7 show the logon name.
TEST(QwkReplySenderTest, EmailSenderFollowsAnyNameAccessElseTheNameMode) {
  struct Case {
    bool any_name;
    uint8_t mode;
    std::string from;
    std::string shown;
  } cases[] = {
      {true, 0, "SANTA CLAUS", "Santa Claus"},      {true, 1, "", "Johnny Public"},
      {false, 0, "SANTA CLAUS", "Johnny Public"},   {false, 1, "SANTA CLAUS", "John Q Public"},
      {false, 2, "JOHN Q PUBLIC", "John Q Public"}, {false, 2, "john q public  ", "John Q Public"},
      {false, 2, "SANTA CLAUS", "Johnny Public"},   {false, 2, "", "Johnny Public"},
      {false, 7, "SANTA CLAUS", "Johnny Public"},
  };
  for (const Case& c : cases) {
    const MsgPartyRec sender = QwkEmailSender(Caller(), c.mode, c.any_name, c.from);
    SCOPED_TRACE(testing::Message() << "mode " << int{c.mode} << " from " << c.from);
    EXPECT_EQ(sender.Get(MsgPartyRec::ShownName), c.shown);
    EXPECT_EQ(sender.Get(MsgPartyRec::AnonMark), 0);
    EXPECT_EQ(sender.Get(MsgPartyRec::RealName), "John Q Public");
    EXPECT_EQ(sender.Get(MsgPartyRec::LogonName), "JOHNNY PUBLIC");
  }
}

}  // namespace
}  // namespace ks
