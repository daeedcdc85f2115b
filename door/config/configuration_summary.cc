/*
 * Gathers the caller's settings and the setup's limits into texts, then draws them as one screen
 * and waits for a key. It changes nothing: the record is only read. Values that need a decision,
 * such as the password state and the mail format, are settled before the screen is cleared, and
 * the rest are looked up while their lines are written.
 */
#include "door/config/configuration_summary.h"

#include <string>

#include "common/util/text.h"

namespace ks {

namespace {

// Padded to 9 columns so that the labels of the right-hand column line up whether the answer is
// yes or no.
std::string YesNo(bool value) { return PadRight(YesNoText(value), 9); }

std::string PasswordUsageText(uint8_t usage) {
  switch (usage) {
    case 1:
      return "Door Only";
    case 2:
      return "Reader Only";
    case 3:
      return "Door/Reader";
    // Takes in 0 and any value above 3.
    default:
      return "<disabled>";
  }
}

}  // namespace

void ShowCurrentConfiguration(Session& session) {
  Terminal& terminal = *session.terminal;
  const DoorUserRec& user = session.users.user();
  const SetupRec& setup = session.setup;

  // A password counts as defined only when it is both in use and not empty; the password itself is
  // not put on the screen.
  const std::string password =
      user.Get(DoorUserRec::PasswordUsage) == 0 || user.Get(DoorUserRec::Password).empty()
          ? "<none>"
          : "<defined>";
  // A limit of 0 means that the caller has set none, so it is shown as a word and not as a number.
  const int32_t limit = user.Get(DoorUserRec::MessageLimit);
  const std::string limit_text = limit == 0 ? "<disabled>" : NumberText(limit);
  // The stored choice alone is not enough: a caller whose byte is still 1 but who no longer passes
  // QwkAcs sees Blue Wave.
  const bool qwk =
      user.Get(DoorUserRec::UseQwk) != 0 && session.Passes(setup.Get(SetupRec::QwkAcs));
  // The record counts archivers from 0 and the setup from 1, so a stored 0 asks for Archiver(1).
  // The protocol below works the same way.
  const std::string archiver =
      PadRight(setup.Archiver(user.Get(DoorUserRec::ArchiverIndex) + 1).Get(ArchiverRec::Name), 22);
  const std::string protocol =
      PadRight(setup.Protocol(user.Get(DoorUserRec::ProtocolIndex) + 1).Get(ProtocolRec::Name), 22);

  terminal.ClearScreen();
  terminal.WritePiped("|16|09" + std::string(79, '\xDC') + "\r\n");
  terminal.WritePiped(
      "|17|11 Current Kovasend configuration settings                                       "
      "\r\n");
  terminal.WritePiped("|16|08" + std::string(79, '\xDF') + "\r\n");
  terminal.WritePiped("\r\n");

  // The left label takes 29 columns, the answer 9 and the right label 18, so a name padded to 22
  // ends at column 78, within the 79 of the bars above.
  terminal.WritePiped("|03 Delete private mail       : |11" +
                      YesNo(user.Get(DoorUserRec::NukeEmail) != 0) + " |03Password       : |11");
  terminal.WriteText(password + "\r\n");
  // The flag says that own messages are skipped while the label asks whether they are bundled,
  // hence the negation.
  terminal.WritePiped("|03 Bundle your own messages  : |11" +
                      YesNo(!user.HasFlag(DoorUserRec::kSkipOwnMessages)) +
                      " |03Password Usage : |11" +
                      PasswordUsageText(user.Get(DoorUserRec::PasswordUsage)) + "\r\n");
  terminal.WritePiped("|03 Hotkey menus              : |11" +
                      YesNo(user.HasFlag(DoorUserRec::kHotkeys)) + " |03Protocol       : |11");
  terminal.WriteText(protocol + "\r\n");
  terminal.WritePiped("|03 Expert mode               : |11" +
                      YesNo(user.HasFlag(DoorUserRec::kExpert)) + " |03Archiver       : |11");
  terminal.WriteText(archiver + "\r\n");
  terminal.WritePiped("|03 Numeric packet extensions : |11" +
                      YesNo(user.Get(DoorUserRec::NumericExtensions) != 0) +
                      " |03Message limit  : |11" + limit_text + "\r\n");

  terminal.WritePiped("\r\n");
  terminal.WritePiped("|03 Sysop defined maximum messages per packet limit : |11" +
                      NumberText(setup.Get(SetupRec::MaxPacketMessages)) + "\r\n");
  terminal.WritePiped("|03 Sysop defined maximum messages per base limit   : |11" +
                      NumberText(setup.Get(SetupRec::MaxAreaMessages)) + "\r\n");
  terminal.WritePiped("\r\n");
  // The std::string is needed here: a literal and the pointer chosen by the condition cannot be
  // joined with "+".
  terminal.WritePiped(std::string("|03 Message areas selection method used             : |11") +
                      (user.Get(DoorUserRec::OwnAreaConfig) != 0 ? "Kovasend's" : "Renegade's") +
                      "\r\n");
  terminal.WritePiped(std::string("|03 Your selected mail format                       : |11") +
                      (qwk ? "QWK" : "Blue Wave") + "\r\n\r\n");
  // Holds the screen until a key is pressed, since the menu goes straight on to its next prompt.
  terminal.PauseKey();
}

}  // namespace ks
