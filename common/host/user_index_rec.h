// USERS.IDX: the host's index of user names and real names, 45 bytes each.
#pragma once

#include "common/util/record.h"

namespace ks {

struct UserIndexRec : Record {
  static constexpr size_t kSize = 45;
  UserIndexRec() : Record(kSize) {}
  explicit UserIndexRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr StrField Name{0, 36};     // user name or real name
  static constexpr IntField UserNumber{37};  // the USERS.DAT record
  static constexpr ByteField Deleted{44};    // 0 in use, else skipped
};

}  // namespace ks
