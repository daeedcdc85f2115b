// The configuration menu through the real door: its toggles, the packet
// format, the own area configuration, the archiver and protocol menus and
// the summary, with USERS.KS read back after the visit.
#include <gtest/gtest.h>

#include "tests/e2e/config_visit.h"

namespace ks::e2e {
namespace {

using ConfigMenuTest = ConfigVisit;

// Each toggle is pressed once from a new caller's defaults, so each stored value must be the
// opposite of its default. X comes before "?" and H because the menu file and the short prompt
// belong to expert mode, and H comes last because every later answer then needs an Enter.
TEST_F(ConfigMenuTest, TogglesAreSavedAndExpertModeDropsThePrompt) {
  menu_files_["KS_CFG.ASC"] = "*** CONFIG MENU FILE ***\r\n";
  Start();  // a new caller: hotkeys on, e-mail deleted, numeric extensions
  EnterConfig();
  Answer(kConfigPrompt, "b");
  Answer("Messages you have posted will NOT be bundled.", "");
  Answer(kPause, "\r");
  Answer(kConfigPrompt, "d");
  Answer("Email addressed to you will NOT be nuked after it is downloaded.", "");
  Answer(kPause, "\r");
  Answer(kConfigPrompt, "n");
  Answer("Your packets will now be named KOVABBS.dd#", "");
  Answer(kPause, "\r");
  Answer(kConfigPrompt, "x");
  Answer("Expert mode ENABLED.", "");
  Answer(kPause, "\r");
  // In expert mode "?" shows the menu file and no prompt follows it.
  Answer(kConfigExpertPrompt, "?");
  // The h is sent as soon as the file's text is seen. Waiting for a prompt here would fail, as
  // none follows the file.
  Answer("*** CONFIG MENU FILE ***", "h");
  Answer("Hotkeys DISABLED.", "");
  Answer(kPause, "\r");
  Answer(kConfigExpertPrompt, "q\r");  // without hotkeys a key is a line
  // The main menu is in its expert form as well, and with hotkeys off its q also needs an Enter.
  Answer("Main (?=Help): ", "q\r");
  EXPECT_EQ(session_.Wait(), 0);
  // One prompt after X and one after H; none right after "?".
  EXPECT_EQ(CountOf(Shown(), kConfigExpertPrompt), 2u);

  const DoorUserRec user = DoorRecord();
  // The whole value is compared, so no flag other than these two may be left set.
  EXPECT_EQ(user.Get(DoorUserRec::Flags), DoorUserRec::kExpert | DoorUserRec::kSkipOwnMessages);
  EXPECT_EQ(user.Get(DoorUserRec::NukeEmail), 0);
  EXPECT_EQ(user.Get(DoorUserRec::NumericExtensions), 0);
}

// The fixture's caller does not meet the access string set here. The refusal and the switch to
// Blue Wave are matched as one piece of text, so nothing may be printed between them.
TEST_F(ConfigMenuTest, QwkIsRefusedWithoutQwkAcs) {
  bbs_.setup().Set(SetupRec::QwkAcs, "s255");
  Start();
  EnterConfig();
  Answer(kConfigPrompt, "t");
  ASSERT_TRUE(
      session_.WaitFor("Your access level does not allow you to use Kovasend's QWK system.\r\n\r\n"
                       "Kovasend will now create BLUE WAVE format mail packets for you."))
      << Shown();
  Answer(kPause, "\r");
  LeaveDoor();
  EXPECT_EQ(DoorRecord().Get(DoorUserRec::UseQwk), 0);
}

// "U" does nothing at all below AreaConfigMode 2; "G" does nothing without
// AllowHangup.
class OwnAreaModeTest : public ConfigVisit, public ::testing::WithParamInterface<int> {};

// The setting starts at 1 and the answer "n" would make it 0, so a changed record shows that the
// option ran. In modes 0 and 1 it must stay 1 and the explanation must not appear at all; in mode
// 2 both are reversed.
TEST_P(OwnAreaModeTest, OwnAreaConfigurationOnlyFromModeTwo) {
  const int mode = GetParam();
  bbs_.setup().Set(SetupRec::AreaConfigMode, static_cast<uint8_t>(mode));
  bbs_.setup().Set(SetupRec::AllowHangup, 0);
  GiveDoorRecord([](DoorUserRec& user) { user.Set(DoorUserRec::OwnAreaConfig, 1); });
  Start();
  EnterConfig();
  Answer(kConfigPrompt, "g");
  // This prompt can only be answered if the door is still there after "g". The log is searched at
  // the end for the same reason.
  Answer(kConfigPrompt, "u");
  if (mode >= 2) {
    Answer("Current setting: Using Kovasend's own configuration", "");
    Answer("Should Kovasend keep it's own areas configuration for you? Yes", "n");
  }
  LeaveDoor();
  const std::string shown = Shown();
  EXPECT_EQ(shown.find("This option allows you to toggle") != std::string::npos, mode >= 2);
  EXPECT_EQ(DoorRecord().Get(DoorUserRec::OwnAreaConfig), mode >= 2 ? 0 : 1);
  EXPECT_EQ(ReadWhole(bbs_.NativeDir("door") + "KOVASEND.LOG").find("dropping carrier"),
            std::string::npos);
}

// 2 is the first mode that offers the option; 0 and 1 are the values below it.
INSTANTIATE_TEST_SUITE_P(AreaConfigModes, OwnAreaModeTest, ::testing::Values(0, 1, 2));

// Sets only the key and the name, which are what the menus list. The protocol test passes the same
// record to SetProtocol.
ArchiverRec Slot(char key, const char* name) {
  ArchiverRec slot;
  slot.Set(ArchiverRec::Key, static_cast<uint8_t>(key));
  slot.Set(ArchiverRec::Name, name);
  return slot;
}

TEST_F(ConfigMenuTest, ArchiverMenuWithoutSlotsTakesOnlyEnter) {
  // An empty record over slot 1 takes away the fixture's ZIP entry, so the list has nothing in it
  // and "z" matches no key.
  bbs_.setup().SetArchiver(1, ArchiverRec());
  Start();
  EnterConfig();
  Answer(kConfigPrompt, "a");
  Answer("Selected: ", "z");  // no slot has it: the menu again
  Answer("Archiver Selection Menu", "");
  Answer("Selected: ", "\r");
  LeaveDoor();
  EXPECT_EQ(CountOf(Shown(), "Archiver Selection Menu"), 2u);
  // 0xFE is the mark put before the current choice. Index 0 points at the emptied slot, so no line
  // may carry it.
  EXPECT_EQ(Shown().find('\xFE'), std::string::npos);
  EXPECT_EQ(DoorRecord().Get(DoorUserRec::ArchiverIndex), 0);
}

// The stored index is the slot number minus one: index 1 marks slot 2, ARJ, and choosing LHA in
// slot 4 stores 3. Slot 3 is empty and is left out of the list without shifting the numbers after
// it.
TEST_F(ConfigMenuTest, ArchiverMenuMarksTheChoiceAndSavesTheNewOne) {
  bbs_.setup().SetArchiver(2, Slot('A', "ARJ"));
  bbs_.setup().SetArchiver(4, Slot('L', "LHA"));
  bbs_.setup().SetArchiver(5, Slot('q', "lower-case key"));
  GiveDoorRecord([](DoorUserRec& user) { user.Set(DoorUserRec::ArchiverIndex, 1); });
  Start();
  EnterConfig();
  Answer(kConfigPrompt, "a");
  // The literal is split after \xFE because a hex escape takes in every hex digit that follows,
  // and the A of "A ARJ" is one.
  ASSERT_TRUE(
      session_.WaitFor(" Z ZIP\r\n\xFE"
                       "A ARJ\r\n L LHA\r\n q lower-case key\r\n"))
      << Shown();
  Answer("mins) Selected: ", "q");  // listed, but its key is never typed
  // A typed l finds the slot whose key is a capital L: keys are upper-cased before the search,
  // which is also why the slot with the small q cannot be reached.
  Answer("Selected: ", "l");
  LeaveDoor();
  EXPECT_EQ(DoorRecord().Get(DoorUserRec::ArchiverIndex), 3);
}

TEST_F(ConfigMenuTest, ChoiceOfAnEmptySlotIsNotMarked) {
  // Index 6 means slot 7, which holds nothing. The menu shows no mark, and Enter must leave the 6
  // as it is instead of moving it to a listed slot.
  GiveDoorRecord([](DoorUserRec& user) { user.Set(DoorUserRec::ArchiverIndex, 6); });
  Start();
  EnterConfig();
  Answer(kConfigPrompt, "a");
  Answer("Selected: ", "\r");
  LeaveDoor();
  EXPECT_NE(Shown().find(" Z ZIP"), std::string::npos);
  EXPECT_EQ(Shown().find('\xFE'), std::string::npos);
  EXPECT_EQ(DoorRecord().Get(DoorUserRec::ArchiverIndex), 6);
}

// Index 9 puts the mark on slot 10, and picking Xmodem in slot 2 stores 1. The empty slots between
// them are not listed.
TEST_F(ConfigMenuTest, ProtocolMenuMarksSlotProtocolIndexPlusOne) {
  bbs_.setup().SetProtocol(2, Slot('X', "Xmodem"));
  bbs_.setup().SetProtocol(10, Slot('Y', "Ymodem"));
  GiveDoorRecord([](DoorUserRec& user) { user.Set(DoorUserRec::ProtocolIndex, 9); });
  Start();
  EnterConfig();
  Answer(kConfigPrompt, "p");
  ASSERT_TRUE(session_.WaitFor("Protocol Selection Menu")) << Shown();
  // No split is needed after this \xFE, since Y is not a hex digit.
  ASSERT_TRUE(session_.WaitFor(" Z Zmodem\r\n X Xmodem\r\n\xFEY Ymodem\r\n")) << Shown();
  Answer("mins.) Select: ", "x");
  LeaveDoor();
  EXPECT_EQ(DoorRecord().Get(DoorUserRec::ProtocolIndex), 1);
}

// The caller's own limit (250) and the sysop's (2000) are given different values so that a mix-up
// of the two lines would show.
TEST_F(ConfigMenuTest, SummaryTellsAPasswordIsSetWithoutShowingIt) {
  bbs_.setup().Set(SetupRec::MaxPacketMessages, 2000);
  GiveDoorRecord([](DoorUserRec& user) {
    user.Set(DoorUserRec::Password, "SWORDFISH");
    user.Set(DoorUserRec::PasswordUsage, 2);  // reader only: not asked at entry
    user.Set(DoorUserRec::MessageLimit, 250);
  });
  Start();
  EnterConfig();
  Answer(kConfigPrompt, "v");
  ASSERT_TRUE(session_.WaitFor(" Current Kovasend configuration settings")) << Shown();
  // The blanks after the protocol and archiver names are part of the match, because the door pads
  // both to the same width.
  ASSERT_TRUE(session_.WaitFor(
      " Delete private mail       : Yes       Password       : <defined>\r\n"
      " Bundle your own messages  : Yes       Password Usage : Reader Only\r\n"
      " Hotkey menus              : Yes       Protocol       : Zmodem                \r\n"
      " Expert mode               : No        Archiver       : ZIP                   \r\n"
      " Numeric packet extensions : Yes       Message limit  : 250\r\n"
      "\r\n"
      " Sysop defined maximum messages per packet limit : 2000\r\n"
      " Sysop defined maximum messages per base limit   : 0\r\n"
      "\r\n"
      " Message areas selection method used             : Kovasend's\r\n"
      " Your selected mail format                       : Blue Wave\r\n"))
      << Shown();
  Answer(kPause, "\r");
  LeaveDoor();
  // The search covers everything shown in the visit, not just the summary.
  EXPECT_EQ(Shown().find("SWORDFISH"), std::string::npos);
}

// Enter alone is refused and not taken as 0 days. LeaveDoor() then needs the menu to be back and
// working.
TEST_F(ConfigMenuTest, LastreadResetRefusesAnEmptyNumber) {
  Start();
  EnterConfig();
  Answer(kConfigPrompt, "r");
  Answer("Days back to reset lastread pointers: ", "\r");
  ASSERT_TRUE(session_.WaitFor("Illegal value, aborted.")) << Shown();
  LeaveDoor();
}

}  // namespace
}  // namespace ks::e2e
