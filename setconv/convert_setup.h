// The conversion of the first-layout setup files into one SetupRec.
//
// The first layout kept the setup in a 1935-byte SETUP.KS and the archiver
// and protocol tables in ARCHIVER.KS and PROTOCOL.KS, records of 145 bytes
// in the layout of ArchiverRec / ProtocolRec. The second layout keeps all of
// it in the 5575-byte SetupRec.
#pragma once

#include <vector>

#include "common/doorfiles/setup_rec.h"
#include "setconv/old_setup_rec.h"

namespace ks {

// The SETUP.KS defaults of fields the first layout did not have.
inline constexpr char kDefaultPrompt[] = "|07Your selection, %FN: |15";
inline constexpr char kDefaultAnyNameAcs[] = "s255";

// The new record: zero-filled, the old fields copied (strings cut to their
// new field), the new fields given their defaults, and archiver and protocol
// record i (0..9) copied as it is into slot i + 1. Records beyond the tenth
// are not used; slots without a record stay empty.
SetupRec ConvertSetup(const OldSetupRec& old, const std::vector<ArchiverRec>& archivers,
                      const std::vector<ProtocolRec>& protocols);

}  // namespace ks
