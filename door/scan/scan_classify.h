// What the scan decides about one message: whether it is for this caller at
// all, and the bits of its selection byte (personal, to ALL, keyword hit,
// filter hit). Names are compared ignoring case; keywords and filters as the
// caller stored them (the editors store them upper case), against upper-cased
// message fields.
//
// The scan runs this for every header of every base, so nothing here
// allocates per message: the header is read in place and upper-cased into
// fixed buffers, only when keywords or filters are to be searched.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/doorfiles/door_user_rec.h"
#include "common/host/host_user_rec.h"
#include "common/host/msg_header_bytes.h"

namespace ks {

// The caller as the classification sees him.
struct CallerMatch {
  std::string name;       // Name of HostUserRec, as stored
  std::string real_name;  // RealName of HostUserRec, as stored
  std::string upper_name;
  std::string upper_real_name;
  std::vector<std::string> keywords;  // the non-empty ones, as stored
  std::vector<std::string> filters;
  bool skip_own = false;          // Flags bit 3 of DoorUserRec
  bool read_any_private = false;  // passes ReadAnyPrivateAcs
};

CallerMatch MakeCallerMatch(const HostUserRec& host_user, const DoorUserRec& door_user,
                            bool read_any_private);

// Whether at least one of the ten slots holds text.
bool AnyKeyword(const DoorUserRec& user);
bool AnyFilter(const DoorUserRec& user);

// The names of one header, as stored and (when the caller's keywords or
// filters need them) upper-cased. Valid while the header's bytes are.
class MessageNames {
 public:
  // The character between the upper-cased fields in `upper_all`.
  static constexpr char kSeparator = '\0';
  // Bytes after the upper-cased fields that searches may read (and ignore).
  static constexpr size_t kPadding = 32;

  void Take(const HeaderBytes& header, const CallerMatch& caller);

  std::string_view from, to, subject;
  // The three upper-cased fields one after the other, kSeparator between
  // them, so that one search covers all three; and the parts of it.
  std::string_view upper_all;
  std::string_view upper_from, upper_to, upper_subject;

 private:
  // Room for the three fields rounded up to whole chunks, and the padding.
  char upper_[3 * 64 + kPadding] = {};
};

// IsPersonal, IsToAll, IsKeywordHit and IsFilterHit of a message.
uint8_t ClassifyMessage(const MessageNames& names, const CallerMatch& caller);

// Whether a message of a base is for the caller: not his own when he asked
// to leave those out, not deleted or unvalidated, and a private message of a
// base that allows them only when it is personal or he may read any.
bool BaseMessageEligible(const HeaderBytes& header, const MessageNames& names, bool private_allowed,
                         const CallerMatch& caller);

// Whether an e-mail message belongs to the private area of its kind for the
// caller: not deleted or unvalidated, Netmail bit as the kind, and personal
// or readable through ReadAnyPrivateAcs.
bool PrivateMessageEligible(const HeaderBytes& header, const MessageNames& names, bool netmail,
                            const CallerMatch& caller);

}  // namespace ks
