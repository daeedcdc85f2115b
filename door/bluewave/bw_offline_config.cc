/*
 * Copies the reader's settings into the caller's door record and saves it, then, if the
 * configuration has a tag list, rebuilds the area selection and stores it base by base. The save
 * comes before the area pass, so the settings do not depend on how that pass goes. Terminal idling
 * is suspended for the whole run, and progress is shown to the caller meanwhile.
 */
#include "door/bluewave/bw_offline_config.h"

#include <set>
#include <string>

#include "common/doorfiles/area_scan_file.h"
#include "common/doorfiles/host_scan_file.h"
#include "common/util/date_time.h"
#include "common/util/text.h"
#include "door/scan/scan_access.h"

namespace ks {

namespace {

constexpr int kSettleMs = 1500;

void ApplySettings(DoorUserRec* user, const OfflineConfig& config) {
  for (int k = 0; k < DoorUserRec::kKeywords; ++k)
    user->Set(DoorUserRec::Keyword(k), config.keywords[static_cast<size_t>(k)]);
  for (int k = 0; k < DoorUserRec::kFilters; ++k)
    user->Set(DoorUserRec::Filter(k), config.filters[static_cast<size_t>(k)]);
  for (int m = 1; m <= DoorUserRec::kMacros; ++m)
    user->Set(DoorUserRec::Macro(m), config.macros[static_cast<size_t>(m - 1)]);
  user->Set(DoorUserRec::Password, config.password);
  if (config.password_usage) user->Set(DoorUserRec::PasswordUsage, *config.password_usage);
  // Starting from the present word keeps the door's other flags, which a fresh value would wipe
  // out.
  uint16_t flags = user->Get(DoorUserRec::Flags);
  if (config.hotkeys) flags |= DoorUserRec::kHotkeys;
  if (config.expert) flags |= DoorUserRec::kExpert;
  if (config.skip_own_messages) flags |= DoorUserRec::kSkipOwnMessages;
  user->Set(DoorUserRec::Flags, flags);
}

// The tags looked up in a set: a hostile list of many tags costs once.
void UpdateAreas(Session& session, const std::vector<std::string>& tag_list) {
  const std::set<std::string> tags(tag_list.begin(), tag_list.end());
  Terminal& terminal = *session.terminal;
  terminal.WritePiped("|09Updating area configuration ... |07");
  // A reference to the session's own list, so clearing and refilling it changes the selection in
  // place.
  std::vector<uint16_t>& selected = session.areas.SelectedList();
  selected.clear();
  // Gives the first EraseChars(4) in the loop four columns to erase.
  terminal.WriteText("    ");
  const uint64_t count = CountMessageBases(session.message_bases);
  const std::string scan_file =
      OwnScanFileName(session.setup.Get(SetupRec::ScanPath), session.users.UserRecordNumber());
  for (uint64_t r = 0; r < count; ++r) {
    terminal.EraseChars(4);
    // Rounds to the nearest percent: of three bases, the first shows 33 and the second 67. A count
    // of zero never gets here.
    const uint64_t percent = ((r + 1) * 200 + count) / (2 * count);
    terminal.WriteText(PadRight(std::to_string(percent) + "%", 4));
    MsgBaseRec base = session.message_bases.NewRecord();
    ReadMessageBase(session.message_bases, r, &base);
    // Only the base's name is upper-cased, so the tags have to arrive in upper case to match.
    bool wanted =
        tags.contains(UpperCase(base.Get(MsgBaseRec::FileStem))) || BaseForced(session, base);
    // Tested last, so that it overrides both a matching tag and a forced base.
    if (wanted && !session.CanRead(base)) wanted = false;
    const uint16_t number = base.Get(MsgBaseRec::BaseNumber);
    if (wanted) selected.push_back(number);
    // Unwanted bases are stored too, or an earlier selection of them would remain on disk.
    if (session.areas.UseOwnSelection()) {
      SetOwnSelected(session.drives, scan_file, number, wanted);
    } else {
      SetHostNewScan(session.drives, session.host_config, base, session.state.UserNumber, wanted);
    }
  }
  // Moves back over the four-column percentage so that the closing text overwrites it.
  terminal.WriteText(std::string(4, '\b'));
  terminal.WritePiped("|07Done!\r\n\r\n");
}

}  // namespace

void ApplyOfflineConfig(Session& session, const OfflineConfig& config) {
  Terminal& terminal = *session.terminal;
  terminal.SuspendIdle();
  terminal.WritePiped("|09Updating your configuration ... |07");
  session.Log('+', " Updating user's configuration.");
  ApplySettings(&session.users.user(), config);
  session.users.SaveUser();
  terminal.WritePiped("|07Done!\r\n");
  if (config.area_tags) UpdateAreas(session, *config.area_tags);
  DelayMs(session.clock, kSettleMs);
  terminal.ResumeIdle();
}

}  // namespace ks
