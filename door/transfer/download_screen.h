// The download screen: the packet's name, size and estimated time, the
// caller's choice (A abort, C countdown before logoff, L logoff after the
// transfer, Enter begin), and the transfer itself.
//
// A remote caller gets the packet through his protocol; it is deleted from
// the work directory afterwards, whatever happened. A local caller's packet
// stays in LocalDownloadPath and counts as delivered. In /D mode the choice
// is Enter without a key.
#pragma once

#include <cstdint>
#include <string>

#include "door/session/session.h"
#include "door/transfer/session_transfer.h"

namespace ks {

// The seconds a packet of `size` bytes takes at `rate` bits per second with
// 80 % of the line used: trunc(size x 8 / rate / 0.8); 0 when either is 0.
int64_t EstimatedSeconds(uint64_t size, int32_t rate);

// Minutes, ":", and the rest of the seconds as hundredths of a minute, two
// digits: 90 seconds read "1:50".
std::string EstimatedTimeText(int64_t seconds);

enum class DownloadOutcome {
  kNotDelivered,  // aborted without an update, or the transfer failed
  kDelivered,     // sent (or, locally, left in LocalDownloadPath)
  // The caller aborted and asked to have the download counted all the same:
  // his lastread pointers move and the e-mail of the packet is deleted, as
  // after a delivery (he may have read it all online already).
  kCountedAnyway,
};

// Shows the screen for `dir` + `name` and carries out the choice;
// `*logoff_mode` is kNoLogoff, or what C or L set (logoff.h).
DownloadOutcome RunDownloadScreen(Session& session, SessionPrograms& programs,
                                  const std::string& dir, const std::string& name,
                                  uint8_t* logoff_mode);

}  // namespace ks
