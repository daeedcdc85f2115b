/*
 * Lists the ten slots of a setup table and stores the one picked in the user record. The two menus
 * hand one shared loop their texts, the field to set and a function that fetches a slot; the loop
 * redraws the screen until a listed key or Enter ends it.
 */
#include "door/config/slot_menus.h"

#include <functional>
#include <string>

#include "common/util/text.h"

namespace ks {

namespace {

constexpr char kEnter = '\r';
constexpr char kLine = '\xC4';    // 196, a horizontal line
constexpr char kMarker = '\xFE';  // 254, the current choice

struct SlotMenuTexts {
  const char* title;
  const char* minutes;
  const char* ask;
};

// One slot's key and name, whichever table it is from.
struct Slot {
  char key;
  std::string name;
};

// Reads both tables through ArchiverRec's fields, so protocol records must keep Key and Name in
// the same place.
Slot SlotOf(const Record& slot) {
  return {static_cast<char>(slot.Get(ArchiverRec::Key)), slot.Get(ArchiverRec::Name)};
}

void RunSlotMenu(Session& session, const SlotMenuTexts& texts, ByteField choice,
                 const std::function<Slot(int slot)>& slot_of) {
  Terminal& terminal = *session.terminal;
  DoorUserRec& user = session.users.user();
  const std::string line = std::string("|08 ") + kLine + " " + std::string(36, kLine);
  for (;;) {
    terminal.ClearScreen();
    terminal.WritePiped(texts.title);
    terminal.WritePiped(line + "\r\n");
    std::string keys;
    for (int s = 1; s <= 10; ++s) {
      const Slot slot = slot_of(s);
      // Leaving undefined slots out of keys also means that a key code of 0 cannot pick one in the
      // search below.
      if (slot.key == 0) continue;
      keys += slot.key;
      // The field counts from 0 and the slots from 1: a stored 2 marks slot 3.
      terminal.WritePiped(std::string("|03") + (s == user.Get(choice) + 1 ? kMarker : ' '));
      terminal.WritePiped(std::string("|15") + slot.key + " ");
      terminal.WritePiped("|07" + slot.name + "\r\n");
    }
    terminal.WritePiped(line + "\r\n\r\n");
    terminal.WritePiped("|08(|15" + std::to_string(terminal.state().SecondsLeft / 60) +
                        texts.minutes);
    terminal.WritePiped(texts.ask);
    const char key = UpperChar(terminal.GetKey());
    if (key == kEnter) return;
    if (keys.find(key) == std::string::npos) continue;
    // When two slots share a key, the lower one is taken.
    for (int s = 1; s <= 10; ++s) {
      if (slot_of(s).key != key) continue;
      user.Set(choice, static_cast<uint8_t>(s - 1));
      break;
    }
    session.users.SaveUser();
    return;
  }
}

}  // namespace

void ArchiverMenu(Session& session) {
  RunSlotMenu(
      session, {"|11 Archiver Selection Menu\r\n\r\n", "|03 mins|08) ", "|07Selected|08:|15 "},
      DoorUserRec::ArchiverIndex, [&session](int s) { return SlotOf(session.setup.Archiver(s)); });
}

void ProtocolMenu(Session& session) {
  RunSlotMenu(
      session, {"|11 Protocol Selection Menu\r\n\r\n", "|03 mins.|08) ", "|07Select|08: |15"},
      DoorUserRec::ProtocolIndex, [&session](int s) { return SlotOf(session.setup.Protocol(s)); });
}

}  // namespace ks
