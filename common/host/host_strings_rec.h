// STRING.DAT: the host's texts, one record of 4166 bytes. Optional: a missing
// or short file leaves every text empty. Texts may hold colour codes.
#pragma once

#include "common/util/record.h"

namespace ks {

struct HostStringsRec : Record {
  static constexpr size_t kSize = 4166;
  HostStringsRec() : Record(kSize) {}
  explicit HostStringsRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr ByteField EchoChar{324};             // for password keys
  static constexpr StrField ChatStartText{487, 80};     // sysop opens chat
  static constexpr StrField ChatEndText{568, 80};       // chat ends
  static constexpr StrField PauseText{730, 80};         // the pause prompt
  static constexpr StrField ShellText{1298, 80};        // before the DOS shell
  static constexpr StrField ShellReturnText{1379, 80};  // after the shell
};

}  // namespace ks
