// What the host's operations take from SETUP.KS, read out of the record in
// one place: the host layer sits below the door's own files and is handed
// these values instead of the whole setup.
#pragma once

#include <string>

#include "common/doorfiles/setup_rec.h"
#include "common/host/host_update.h"

namespace ks {

inline PostingTerms PostingTermsOf(const SetupRec& setup) {
  return {setup.Get(SetupRec::RenegadePath), setup.Get(SetupRec::EmailCredit),
          setup.Get(SetupRec::PublicPostCredit)};
}

}  // namespace ks
