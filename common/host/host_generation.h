// Choosing the host generation at start-up, and refusing to start when the
// host's files do not fit one.
//
// The generation is decided by RENEGADE.DAT alone: its size (9,471 A,
// 9,473 B, 11,392 C2, 11,473 C3), the shape of its record (A and B begin
// with the data path; C2 and C3 with a question of up to 70 characters and
// keep the data and message paths at 275 and 398), and for C2 and C3 a
// version text of the form "1.25/DOS" at 880. The other host files can only
// veto the choice: every one that exists and is not empty must be a whole
// number of that generation's records, and the caller's record must name
// the caller of DOOR.SYS. A wrong guess would write counters into the wrong
// bytes of the BBS's files, so the door refuses to start instead of
// guessing. Every problem text names the file and what was found in it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/host/host_config_rec.h"
#include "common/host/host_user_rec.h"
#include "common/platform/dos_path.h"

namespace ks {

// The largest RENEGADE.DAT of any generation.
inline constexpr size_t kLargestHostConfig = 11473;

struct GenerationChoice {
  const HostProfile* profile = nullptr;  // none: refuse to start
  std::string problem;                   // why none
  std::string version_text;              // C2 and C3: the host's own version text
};

// The generation of a RENEGADE.DAT of `file_size` bytes whose record begins
// with `record` (at least the first kLargestHostConfig bytes, or all).
GenerationChoice ChooseGeneration(uint64_t file_size, std::string_view record);

// What the cross-checks compare the host's files with.
struct HostCheckTerms {
  int node_number = 0;        // NODE<n>.DAT
  uint16_t user_number = 0;   // the caller's record
  std::string door_sys_name;  // the caller's name in DOOR.SYS
};

// The node files CheckHostFileSizes looks at: NODE<n>.DAT of node n > 0,
// every NODE1.DAT to NODE255.DAT there is, or none.
inline constexpr int kEveryNodeFile = 0;
inline constexpr int kNoNodeFile = -1;

// Checks the sizes of the host's files in DataPath against the generation of
// `config`: USERS.DAT (and that it holds record `user_number`, unless 0),
// USERS.IDX, MBASES.DAT, HISTORY.DAT, CONFRENC.DAT, the node files named by
// `node_number`, FBASES.DAT, and STRING.DAT or MEMAIL.DAT. Returns "" or the
// first problem. The door runs it (without the node, whose number DOOR.SYS
// gives later) before it reads a record of those files, so that a file of
// another generation's records is refused instead of read.
std::string CheckHostFileSizes(const platform::DriveMap& drives, const HostConfigRec& config,
                               int node_number, uint16_t user_number);

// CheckHostFileSizes for the caller's node and record, then the caller's
// record `caller` against DOOR.SYS. Returns "" when nothing
// contradicts the generation, else the first problem. A file that cannot be
// examined (an I/O error) is a problem too: nothing can be said of it.
std::string CheckHostFiles(const platform::DriveMap& drives, const HostConfigRec& config,
                           const HostUserRec& caller, const HostCheckTerms& terms);

}  // namespace ks
