// HISTORY.DAT: the host's daily statistics, 45 bytes per day; the last record
// is today's. The door only adds to the last record and never appends one.
#pragma once

#include "common/util/record.h"

namespace ks {

struct HistoryRec : Record {
  static constexpr size_t kSize = 45;
  HistoryRec() : Record(kSize) {}
  explicit HistoryRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr WordField Posts{25};     // public messages posted
  static constexpr WordField Emails{27};    // e-mails sent
  static constexpr WordField Feedback{29};  // e-mails to user 1
  static constexpr WordField Downloads{35};
  static constexpr LongField DownloadKb{41};
};

}  // namespace ks
