// What the scan decides about one message: whether it is for this caller at
// all, and the bits of its selection byte (personal, to ALL, keyword hit,
// filter hit). Names are compared ignoring case; keywords and filters as the
// caller stored them (the editors store them upper case), against upper-cased
// message fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/doorfiles/door_user_rec.h"
#include "common/host/host_user_rec.h"
#include "common/host/msg_header_rec.h"

namespace ks {

// The caller as the classification sees him.
struct CallerMatch {
  std::string name;       // Name of HostUserRec
  std::string real_name;  // RealName of HostUserRec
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

// The parts of a header the classification reads, upper-cased once.
struct MessageNames {
  std::string from;     // sender's ShownName, upper case
  std::string to;       // recipient's ShownName, upper case
  std::string subject;  // upper case

  void Take(const MsgHeaderRec& header);
};

// IsPersonal, IsToAll, IsKeywordHit and IsFilterHit of a message.
uint8_t ClassifyMessage(const MessageNames& names, const CallerMatch& caller);

// Whether a message of a base is for the caller: not his own when he asked
// to leave those out, not deleted or unvalidated, and a private message of a
// base that allows them only when it is personal or he may read any.
bool BaseMessageEligible(const MsgHeaderRec& header, const MessageNames& names,
                         bool private_allowed, const CallerMatch& caller);

// Whether an e-mail message belongs to the private area of its kind for the
// caller: not deleted or unvalidated, Netmail bit as the kind, and personal
// or readable through ReadAnyPrivateAcs.
bool PrivateMessageEligible(const MsgHeaderRec& header, const MessageNames& names, bool netmail,
                            const CallerMatch& caller);

}  // namespace ks
