// Appending to a file that other nodes append to at the same time: the
// door's USERS.KS and DUPES.KS, the host's per-base scan files, and the
// message bases' .HDR and .DAT files.
//
// Every append holds the advisory write lock of the whole file
// (platform::FileLock) from the size check to the end of the write, so no
// other node's bytes can come between them: the end found is the end
// written at. A partial record at the end was left by a writer that died
// mid-write (under the lock no live writer leaves one); before the new
// records go out it is
//   - completed with zero bytes (kComplete), in the same write, so its
//     bytes are kept as the start of one whole record: for the door's own
//     files, whose readers skip a record they do not recognise; or
//   - cut off (kCut): for header files, where a torn header would be read
//     as a message.
// A write that fails or comes out short (a full disk) is cut back to the
// offset where it began, still under the lock, and only then is its error
// returned: the file ends on a record boundary as before, and the next
// append, once there is room, works.
//
// The records go out in one write on an O_APPEND descriptor, so a writer
// that takes no lock (the host itself) never overwrites them either. Should
// such a writer append between the size check and the write, the records
// land off their boundary: they are left where they are and the append is
// made again after them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/platform/file.h"

namespace ks {

enum class PartialRecord { kComplete, kCut };

// Appends `bytes` (a whole number of `record_size`-byte records; size 1 for
// a file of bytes) to the open `file`, whose whole-file lock the caller
// holds; `*start` is the offset the records begin at. `known_size` is the
// file's size when the caller has just taken it under the lock (a wrong one
// only costs another try). Returns 0 or the DOS error; 100 when the records
// could not be put on a boundary.
int AppendHeld(platform::File& file, size_t record_size, std::string_view bytes,
               PartialRecord partial, uint64_t* start,
               std::optional<uint64_t> known_size = std::nullopt);

// Takes the file's lock (33 when it is not granted in time), AppendHeld
// and releases the lock; `*first` is the number of the first record
// written.
int AppendOnRecordBoundary(platform::File& file, size_t record_size, std::string_view records,
                           uint64_t* first, PartialRecord partial = PartialRecord::kComplete);

}  // namespace ks
