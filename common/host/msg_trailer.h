// The lines the door adds after a posted message's own lines: its signature
// on every tossed reply, and the tear and origin lines of networked posts.
#pragma once

#include <string>
#include <string_view>

#include "common/host/host_config_rec.h"

namespace ks {

// The door's signature line, ending in "+"; when `reader_tear` without
// leading and trailing blanks is not empty, two blanks and "[" that text "]"
// follow.
std::string SignatureLine(std::string_view reader_tear = {});

// "--- " followed by `tear`, the sysop's tear line text.
std::string TearLine(std::string_view tear);

// " * Origin: " + `origin_text` + " (" zone ":" net "/" node ")" with the
// address of NetAddressTable entry `address_index`; ".point" goes before
// the ")" when the point is not 0. Numbers in decimal without padding. An
// index beyond the table (0..19) uses entry 0, never bytes of the record
// that are not addresses.
std::string OriginLine(std::string_view origin_text, const HostConfigRec& config,
                       int address_index);

}  // namespace ks
