/*
 * Changes one setting in the caller's door record, saves the record and then tells the state now
 * in force. The record is changed in memory first, and the text is chosen by reading it back, so
 * the message follows the stored value. SaveUser comes before the closing message because a failed
 * save throws, and the caller must not be told of a change that was not kept.
 */
#include "door/config/config_toggles.h"

#include <string>

namespace ks {

namespace {

// Exclusive-or turns over the given bit and leaves the other flags alone; the cast brings the int
// result back to the field's 16 bits.
void FlipFlag(DoorUserRec& user, uint16_t bit) {
  user.Set(DoorUserRec::Flags, static_cast<uint16_t>(user.Get(DoorUserRec::Flags) ^ bit));
}

// Any nonzero byte counts as on and becomes 0; a 0 becomes 1.
void FlipByte(DoorUserRec& user, ByteField field) { user.Set(field, user.Get(field) != 0 ? 0 : 1); }

}  // namespace

void ToggleSetting(Session& session, ConfigToggle toggle) {
  Terminal& terminal = *session.terminal;
  DoorUserRec& user = session.users.user();
  terminal.WriteLines("", 2);
  bool on = false;
  std::string on_text;
  std::string off_text;
  switch (toggle) {
    case ConfigToggle::kExpert:
      FlipFlag(user, DoorUserRec::kExpert);
      on = user.HasFlag(DoorUserRec::kExpert);
      on_text = "Expert mode ENABLED.";
      off_text = "Expert mode DISABLED.";
      break;
    case ConfigToggle::kOwnMessages:
      FlipFlag(user, DoorUserRec::kSkipOwnMessages);
      // The flag means skipping, so "on" here is the state in which the caller's own messages are
      // left out.
      on = user.HasFlag(DoorUserRec::kSkipOwnMessages);
      on_text = "Messages you have posted will NOT be bundled.";
      off_text = "Messages you have posted will be bundled.";
      break;
    case ConfigToggle::kNukeEmail:
      FlipByte(user, DoorUserRec::NukeEmail);
      on = user.Get(DoorUserRec::NukeEmail) != 0;
      on_text = "Email addressed to you WILL be nuked after it is downloaded.";
      off_text = "Email addressed to you will NOT be nuked after it is downloaded.";
      break;
    case ConfigToggle::kHotkeys:
      FlipFlag(user, DoorUserRec::kHotkeys);
      on = user.HasFlag(DoorUserRec::kHotkeys);
      on_text = "Hotkeys ENABLED.";
      off_text = "Hotkeys DISABLED.";
      break;
    case ConfigToggle::kNumericExtensions: {
      FlipByte(user, DoorUserRec::NumericExtensions);
      on = user.Get(DoorUserRec::NumericExtensions) != 0;
      // The name depends on the setup's PacketId: with "ABC" the texts end in "ABC.###" when on
      // and "ABC.dd#" when off.
      const std::string named =
          "Your packets will now be named " + session.setup.Get(SetupRec::PacketId);
      on_text = named + ".###";
      off_text = named + ".dd#";
      break;
    }
  }
  session.users.SaveUser();
  terminal.SetColor(9);
  terminal.WriteLines(on ? on_text : off_text, 2);
  terminal.PauseKey();
}

void TogglePacketFormat(Session& session) {
  Terminal& terminal = *session.terminal;
  DoorUserRec& user = session.users.user();
  terminal.WriteLines("", 2);
  // Leaving QWK needs no access check; only switching to it does, so a caller who has lost that
  // access can still go back.
  if (user.Get(DoorUserRec::UseQwk) != 0) {
    user.Set(DoorUserRec::UseQwk, 0);
  } else if (session.Passes(session.setup.Get(SetupRec::QwkAcs))) {
    user.Set(DoorUserRec::UseQwk, 1);
  } else {
    // UseQwk stays 0 here, so after the refusal the save and the closing text still follow, and
    // that text names Blue Wave.
    terminal.WritePiped(
        "|12Your access level does not allow you to use Kovasend's QWK system.\r\n\r\n");
  }
  session.users.SaveUser();
  terminal.SetColor(9);
  terminal.WriteLines(user.Get(DoorUserRec::UseQwk) != 0
                          ? "Kovasend will now create QWK format mail packets for you."
                          : "Kovasend will now create BLUE WAVE format mail packets for you.",
                      2);
  terminal.PauseKey();
}

void OwnAreaConfiguration(Session& session) {
  // Returns before anything is written, so in these modes the key only brings the menu back.
  if (session.setup.Get(SetupRec::AreaConfigMode) < 2) return;
  Terminal& terminal = *session.terminal;
  DoorUserRec& user = session.users.user();
  terminal.ClearScreen();
  terminal.WritePiped(
      "|07This option allows you to toggle whether or not you want Kovasend to keep your\r\n"
      "|07message area selections the same as they are in Renegade, or whether it should\r\n"
      "|07keep it's own, separate areas configuration for you.  Setting this to YES will\r\n"
      "|07improve Kovasend's initialization speed, and Kovasend will inform you when\r\n"
      "|07your sysop adds new message areas.\r\n"
      "\r\n"
      "|15Note: |07changes to this won't take effect until the next time you enter\r\n"
      "|07      |07Kovasend, and you'll likely have to re-do your areas configuration.\r\n"
      "\r\n"
      "|03Current setting: ");
  terminal.WritePiped(user.Get(DoorUserRec::OwnAreaConfig) != 0
                          ? "|11Using Kovasend's own configuration\r\n\r\n"
                          : "|11Using Renegade's configuration\r\n\r\n");
  const char answer =
      terminal.AskYesNo("Should Kovasend keep it's own areas configuration for you", 'Y', 9, 11);
  // Every answer but "N" is stored as 1. Only the stored choice changes here; the selection in use
  // for this visit is left as it is.
  user.Set(DoorUserRec::OwnAreaConfig, answer == 'N' ? 0 : 1);
  session.users.SaveUser();
}

}  // namespace ks
