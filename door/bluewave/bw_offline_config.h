// Applying a Blue Wave reader's offline configuration (.PDQ,
// bw_pdq_reader.h) to the caller's door record and area selection.
//
// The settings: keywords, filters, macros, the password and its usage (an
// unknown usage leaves his usage as it was), and the hotkeys, expert and
// skip-own-messages flags, which are only ever set: a flag clear in the
// file leaves his flag as it was. The record is saved at once.
//
// The area list, when the file has one, is the whole selection: every base
// of MBASES.DAT is selected exactly when its FileStem equals one of the
// tags, ignoring case, with two exceptions that keep the selection what
// the caller may have: a forced base stays selected for a caller who fails
// ForcedAreaExemptAcs, and a base the caller may not read is never
// selected. SelectedList is rebuilt in MBASES.DAT order and every base's
// record is written (his own <n>.SCN, or the host's scan files).
#pragma once

#include "door/bluewave/bw_pdq_reader.h"
#include "door/session/session.h"

namespace ks {

void ApplyOfflineConfig(Session& session, const OfflineConfig& config);

}  // namespace ks
