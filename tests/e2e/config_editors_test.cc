// The keyword, filter and macro editors, the message limit and the password
// through the real door, with USERS.KS read back after the visit.
#include <gtest/gtest.h>

#include "tests/e2e/config_visit.h"

namespace ks::e2e {
namespace {

// The text begins after the part of the prompt that holds the minutes, since that number can
// change during a visit. The keyword and filter editors end in the same words, so both are
// answered through this constant.
constexpr char kKeywordSelect[] = "mins.] Select (0-9,Q=Quit) : ";
constexpr char kMacroSelect[] = "mins.] Select (1-3,S,D,Q=Quit) : ";

using ConfigEditorsTest = ConfigVisit;

// One visit goes through all three editors, and the record is read only after LeaveDoor(), so the
// checks see what reached USERS.KS. Keyword 3 is filled beforehand to give the editor an old value
// to show and keep.
TEST_F(ConfigEditorsTest, KeywordsFiltersAndMacrosAreStoredUpperCaseAndHeldToTheirFields) {
  GiveDoorRecord([](DoorUserRec& user) { user.Set(DoorUserRec::Keyword(3), "OLD WORD"); });
  Start();
  EnterConfig();
  Answer(kConfigPrompt, "k");
  ASSERT_TRUE(session_.WaitFor("Kovasend Keywords Editor")) << Shown();
  ASSERT_TRUE(session_.WaitFor(" 2: <undefined>\r\n 3: OLD WORD\r\n")) << Shown();
  Answer(kKeywordSelect, "x\r3");  // keys not listed, Enter included, are ignored
  // The old value is on the line and kept when he just presses Enter.
  Answer("Enter the new value for keyword #3\r\n: OLD WORD", "\r");
  Answer(kKeywordSelect, "5");
  Answer("Enter the new value for keyword #5\r\n: ", "hello world\r");
  Answer(kKeywordSelect, "7");
  Answer("keyword #7\r\n: ", std::string(25, 'k') + "\r");  // 20 are taken
  Answer(kKeywordSelect, "q");

  Answer(kConfigPrompt, "f");
  ASSERT_TRUE(session_.WaitFor("Kovasend Filters Editor")) << Shown();
  Answer(kKeywordSelect, "0");
  Answer("Enter the new value for filter #0\r\n: ", "spam\r");
  Answer(kKeywordSelect, "q");

  Answer(kConfigPrompt, "m");
  ASSERT_TRUE(session_.WaitFor("Kovasend Bundling Macro Editor")) << Shown();
  Answer(kMacroSelect, "s");  // no KS_SHORT.HLP: the editor comes back
  Answer(kMacroSelect, "2");
  Answer("macro #2, or press [ENTER] to quit.\r\n: ", "a1 +3\r");
  Answer(kMacroSelect, "3");
  // The macro field is shorter than the line sent: of the 80 letters typed, 76 are stored.
  Answer("macro #3, or press [ENTER] to quit.\r\n: ", std::string(80, 'z') + "\r");
  Answer(kMacroSelect, "q");
  LeaveDoor();

  const DoorUserRec user = DoorRecord();
  EXPECT_EQ(user.Get(DoorUserRec::Keyword(3)), "OLD WORD");
  EXPECT_EQ(user.Get(DoorUserRec::Keyword(5)), "HELLO WORLD");
  EXPECT_EQ(user.Get(DoorUserRec::Keyword(7)), std::string(20, 'K'));
  EXPECT_EQ(user.Get(DoorUserRec::Filter(0)), "SPAM");
  EXPECT_EQ(user.Get(DoorUserRec::Macro(2)), "A1 +3");
  EXPECT_EQ(user.Get(DoorUserRec::Macro(3)), std::string(76, 'Z'));
  EXPECT_EQ(user.Get(DoorUserRec::Macro(1)), "");
}

// Each round opens the limit again because the "Current value" line shows what the round before
// stored. The refused empty line must leave 250 in place.
TEST_F(ConfigEditorsTest, MessageLimitTakesDigitsAndRefusesAnEmptyLine) {
  GiveDoorRecord([](DoorUserRec& user) { user.Set(DoorUserRec::MessageLimit, 250); });
  Start();
  EnterConfig();
  Answer(kConfigPrompt, "l");
  ASSERT_TRUE(session_.WaitFor("Current value: 250\r\n\r\n")) << Shown();
  Answer("Enter the new maximum message (0=No Limit) : ", "\r");
  ASSERT_TRUE(session_.WaitFor("Illegal value, aborted.")) << Shown();
  Answer(kConfigPrompt, "l");
  // With no keys to send, this only waits for the text; the next call answers the prompt.
  Answer("Current value: 250", "");
  // The x and the a are dropped and the digits close up, so 1x2a3 becomes 123, which the next
  // round shows.
  Answer("(0=No Limit) : ", "1x2a3\r");  // letters are not taken
  Answer(kConfigPrompt, "l");
  Answer("Current value: 123", "");
  // Five zeros count as 0, the value for no limit, which is shown as "Disabled" in the next round.
  Answer("(0=No Limit) : ", "00000\r");
  Answer(kConfigPrompt, "l");
  ASSERT_TRUE(session_.WaitFor("Current value: Disabled")) << Shown();
  // 99999 is more than 16 bits can hold (65535), so a narrower field would fail the last check.
  Answer("(0=No Limit) : ", "99999\r");
  LeaveDoor();
  EXPECT_EQ(DoorRecord().Get(DoorUserRec::MessageLimit), 99999);
}

TEST_F(ConfigEditorsTest, PasswordNeedsTwoEqualEntries) {
  // The edit changes nothing; the call is there so that the caller has a record, which the loop
  // reads while the door is still running.
  GiveDoorRecord([](DoorUserRec&) {});
  Start();
  // An empty second string makes second[0] the terminating zero, which turns both entries into a
  // bare Enter. Equal entries are therefore not enough: an empty password is refused too.
  EnterConfig();
  // Two different entries, then two empty ones: nothing changes.
  for (const char* second : {"secreX\r", ""}) {
    Answer(kConfigPrompt, "s");
    Answer("Please enter a password: ", second[0] ? "secret\r" : "\r");
    Answer("Please re-enter the password: ", second[0] ? second : "\r");
    ASSERT_TRUE(session_.WaitFor("Passwords did not match or invalid password!  Aborting."))
        << Shown();
    EXPECT_EQ(DoorRecord().Get(DoorUserRec::Password), "");
    EXPECT_EQ(DoorRecord().Get(DoorUserRec::PasswordUsage), 0);
  }
  Answer(kConfigPrompt, "s");
  // Both entries are held to 20 characters, and upper case, before they
  // are compared.
  Answer("Please enter a password: ", "Sword fish and chips tonight\r");
  // Both lines have the same first 20 characters apart from case, "sword fish and chips", and
  // differ only after that. They match only if the cut and the upper-casing come before the
  // comparison.
  Answer("Please re-enter the password: ", "sword FISH and CHIPS at ten\r");
  ASSERT_TRUE(session_.WaitFor("Your password has been changed; please make a note of it."))
      << Shown();
  // The x is no choice here and is passed over; the r then stores usage 2.
  Answer("Selection (Q=Disable) : ", "xr");
  LeaveDoor();
  // The output of the whole visit is searched, so neither the refused entries nor the accepted one
  // may have been echoed as typed.
  const std::string shown = Shown();
  EXPECT_EQ(shown.find("Sword"), std::string::npos);
  EXPECT_EQ(shown.find("secret"), std::string::npos);
  const DoorUserRec user = DoorRecord();
  EXPECT_EQ(user.Get(DoorUserRec::Password), "SWORD FISH AND CHIPS");
  EXPECT_EQ(user.Get(DoorUserRec::PasswordUsage), 2);
}

}  // namespace
}  // namespace ks::e2e
