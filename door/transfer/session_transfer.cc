/*
 * Gathers a session's records, descriptors and limits into the setting for a run, and parses the
 * unpack limit: "128M" becomes 128 << 20 = 134217728.
 */
#include "door/transfer/session_transfer.h"

#include <limits>

#include "common/platform/directory.h"

namespace ks {

TransferSetting TransferSettingOf(Session& session) {
  return TransferSetting{session.setup,
                         session.host_config,
                         session.host_node,
                         session.users.user(),
                         session.door_sys.line_rate,
                         session.state.NodeWorkDir,
                         ConsoleIo(session),
                         ProtocolLine(session),
                         UnpackSizeLimit(platform::GetSetting("KOVASEND_UNPACK_LIMIT"))};
}

uint64_t UnpackSizeLimit(std::string_view setting) {
  int shift = 0;
  if (!setting.empty()) {
    switch (setting.back()) {
      case 'K':
      case 'k':
        shift = 10;
        break;
      case 'M':
      case 'm':
        shift = 20;
        break;
      case 'G':
      case 'g':
        shift = 30;
        break;
    }
    if (shift != 0) setting.remove_suffix(1);
  }
  // A lone suffix such as "K" is empty by now. Twelve digits at most keep the sum below from
  // overflowing.
  if (setting.empty() || setting.size() > 12) return kDefaultUnpackLimit;
  uint64_t value = 0;
  for (char c : setting) {
    if (c < '0' || c > '9') return kDefaultUnpackLimit;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  // Tested before shifting, so that no high bits are lost: with G the largest value accepted is
  // 17179869183.
  if (value == 0 || value > (std::numeric_limits<uint64_t>::max() >> shift))
    return kDefaultUnpackLimit;
  return value << shift;
}

}  // namespace ks
