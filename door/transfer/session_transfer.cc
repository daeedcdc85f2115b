#include "door/transfer/session_transfer.h"

namespace ks {

TransferSetting TransferSettingOf(Session& session) {
  return TransferSetting{
      session.setup,        session.host_config,         session.host_node,
      session.users.user(), session.door_sys.line_speed, session.state.NodeWorkDir,
      ConsoleIo(session),   ProtocolLine(session)};
}

}  // namespace ks
