/*
 * Reads the keyed conference file through one shared walk that hands each record to a callback,
 * whose return value decides whether the walk goes on. One caller collects everything, the other
 * stops at its first match. The file is opened anew for each call, so nothing is cached between
 * calls.
 */
#include "common/host/keyed_conferences.h"

#include <cstdint>

#include "common/host/keyed_conference_rec.h"
#include "common/util/record_file.h"

namespace ks {

namespace {

// Calls `found` with each conference of the file, in order, until it
// returns true.
template <typename Found>
void EachConference(const platform::DriveMap& drives, std::string_view data_path, Found&& found) {
  RecordFile file(KeyedConferenceRec::kSize);
  // Returning before any callback leaves the caller's result empty, which is how a missing file
  // becomes no conferences.
  if (file.Open(drives, std::string(data_path) + "CONFRENC.DAT", platform::OpenMode::kRead) != 0) {
    return;
  }
  KeyedConferenceRec record;
  // A read that fails (the end of the file, a partial record) ends the list.
  for (uint64_t n = 0; n < kMaxKeyedConferences && file.Read(n, &record) == 0; ++n) {
    const KeyedConference conference{static_cast<char>(record.Get(KeyedConferenceRec::Key)),
                                     record.Get(KeyedConferenceRec::Name),
                                     record.Get(KeyedConferenceRec::AccessCondition)};
    if (found(conference)) break;
  }
  file.Close();
}

}  // namespace

std::vector<KeyedConference> ReadKeyedConferences(const platform::DriveMap& drives,
                                                  std::string_view data_path) {
  std::vector<KeyedConference> conferences;
  EachConference(drives, data_path, [&](const KeyedConference& conference) {
    conferences.push_back(conference);
    // False keeps the walk going to the end or the record limit.
    return false;
  });
  return conferences;
}

std::optional<KeyedConference> FindKeyedConference(const platform::DriveMap& drives,
                                                   std::string_view data_path, char key) {
  std::optional<KeyedConference> match;
  EachConference(drives, data_path, [&](const KeyedConference& conference) {
    if (conference.key == key) match = conference;
    // Stopping as soon as a match is held makes the first of several equal keys win; going on
    // would let a later one overwrite it.
    return match.has_value();
  });
  return match;
}

}  // namespace ks
