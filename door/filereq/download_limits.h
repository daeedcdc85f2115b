// The host's limits on a download, checked before a requested file is
// offered: the caller's upload:download ratio, his credits and his daily
// limits, in that order.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/host/host_config_rec.h"
#include "common/host/host_user_rec.h"

namespace ks {

enum class LimitRefusal { kNone, kRatio, kCredit, kDaily };

struct DownloadAsked {
  int64_t kilobytes = 0;  // the file's size div 1024
  int16_t cost = 0;       // its credit cost
  // The caller's answers to RatioExemptCondition and FreeDownloadCondition.
  bool passes_ratio_exempt = false;
  bool passes_free_download = false;
};

// The first limit the download passes over (the levels' tables indexed by
// the caller's SecurityLevel):
//   - ratio, when RatioChecksOn, the caller fails RatioExemptCondition and
//     lacks kRatioExempt: KbDownloaded + kilobytes > KbRatio x KbUploaded, or
//     FilesDownloaded + 1 > FileRatio x FilesUploaded; a ratio of 0 sets no
//     limit, and a caller without uploads has none to download against;
//   - credit, when CreditSystemOn, the caller fails FreeDownloadCondition and
//     lacks kCreditExempt: Credit - Debit below the cost;
//   - daily, when DailyLimitsOn: FilesDownloadedToday not below
//     DailyFileLimit, or KbDownloadedToday + kilobytes above DailyKbLimit.
// All sums are taken wide enough not to wrap.
LimitRefusal CheckDownloadLimits(const HostConfigRec& config, const HostUserRec& user,
                                 const DownloadAsked& asked);

// Whether the caller pays for the download: the credit system is on and he
// neither passes FreeDownloadCondition nor has kCreditExempt.
bool ChargesCaller(const HostConfigRec& config, const HostUserRec& user, bool passes_free_download);

// What the caller is told of each refusal.
std::string_view LimitRefusalText(LimitRefusal refusal);

inline constexpr std::string_view kRatioRefusalText =
    "|12Sorry, downloading this file would exceed your UL:DL ratio.\r\n";
inline constexpr std::string_view kCreditRefusalText =
    "|12Sorry, you do not have enough credits to download this file.\r\n";
inline constexpr std::string_view kDailyRefusalText =
    "|12Sorry, downloading this file would exceed your download limit for today.\r\n";

}  // namespace ks
