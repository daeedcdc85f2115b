// HISTORY.DAT: the host's daily statistics, one record per day; the last
// record is today's. The door only adds to the last record and never appends
// one. The counters are 16 bits wide in generation A and 32 in later ones.
#pragma once

#include "common/host/host_record.h"

namespace ks {

struct HistoryRec : HostRecord<HistoryLayout> {
  template <class F>
  using Field = LayoutField<F, HistoryLayout>;
  using L = HistoryLayout;
  explicit HistoryRec(const HostProfile& profile) : HostRecord(profile, profile.history) {}
  HistoryRec(const HostProfile& profile, std::string_view bytes)
      : HostRecord(profile, profile.history, bytes) {}

  static constexpr Field<NumberField> Posts{&L::Posts};        // public messages posted
  static constexpr Field<NumberField> Emails{&L::Emails};      // e-mails sent
  static constexpr Field<NumberField> Feedback{&L::Feedback};  // e-mails to user 1
  static constexpr Field<NumberField> Downloads{&L::Downloads};
  static constexpr Field<LongField> DownloadKb{&L::DownloadKb};
};

}  // namespace ks
