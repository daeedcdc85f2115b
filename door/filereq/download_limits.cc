/*
 * Decides whether a download keeps within the host's limits, working from const records so that
 * nothing is booked or changed here. The first failing check returns its refusal and the later
 * ones are not reached. The credit check asks ChargesCaller, which the booking code asks as well,
 * so a cost is tested under the same rule by which it is charged.
 */
#include "door/filereq/download_limits.h"

namespace ks {

namespace {

bool Flag3(const HostUserRec& user, uint8_t bit) {
  return (user.Get(HostUserRec::Flags3) & bit) != 0;
}

// `wanted` passes over `ratio` x `earned`; a ratio of 0 is no limit.
bool PastRatio(int64_t wanted, int64_t ratio, int64_t earned) {
  // Multiplying avoids a division by zero for a caller without uploads. With ratio 100 and 300 KB
  // earned, 30000 passes and 30001 does not.
  return ratio != 0 && wanted > ratio * earned;
}

}  // namespace

bool ChargesCaller(const HostConfigRec& config, const HostUserRec& user,
                   bool passes_free_download) {
  return config.Get(HostConfigRec::CreditSystemOn) != 0 && !passes_free_download &&
         !Flag3(user, HostUserRec::kCreditExempt);
}

LimitRefusal CheckDownloadLimits(const HostConfigRec& config, const HostUserRec& user,
                                 const DownloadAsked& asked) {
  const int level = user.Get(HostUserRec::SecurityLevel);
  if (config.Get(HostConfigRec::RatioChecksOn) != 0 && !asked.passes_ratio_exempt &&
      !Flag3(user, HostUserRec::kRatioExempt)) {
    const int64_t kb_wanted = int64_t{user.Get(HostUserRec::KbDownloaded)} + asked.kilobytes;
    const int64_t files_wanted = user.Get(HostUserRec::FilesDownloaded) + 1;
    if (PastRatio(kb_wanted, config.Get(HostConfigRec::KbRatio(level)),
                  user.Get(HostUserRec::KbUploaded)) ||
        PastRatio(files_wanted, config.Get(HostConfigRec::FileRatio(level)),
                  user.Get(HostUserRec::FilesUploaded))) {
      return LimitRefusal::kRatio;
    }
  }
  if (ChargesCaller(config, user, asked.passes_free_download)) {
    const int64_t left =
        int64_t{user.Get(HostUserRec::Credit)} - int64_t{user.Get(HostUserRec::Debit)};
    // A balance equal to the cost passes: credit 100 less debit 60 pays a cost of 40, not 41.
    if (left < asked.cost) return LimitRefusal::kCredit;
  }
  if (config.Get(HostConfigRec::DailyLimitsOn) != 0) {
    const int64_t kb_today = user.Get(HostUserRec::KbDownloadedToday) + asked.kilobytes;
    // The file count excludes the file asked for, hence >=, while kb_today already includes it,
    // hence >.
    if (user.Get(HostUserRec::FilesDownloadedToday) >=
            config.Get(HostConfigRec::DailyFileLimit(level)) ||
        kb_today > config.Get(HostConfigRec::DailyKbLimit(level))) {
      return LimitRefusal::kDaily;
    }
  }
  return LimitRefusal::kNone;
}

std::string_view LimitRefusalText(LimitRefusal refusal) {
  switch (refusal) {
    case LimitRefusal::kRatio:
      return kRatioRefusalText;
    case LimitRefusal::kCredit:
      return kCreditRefusalText;
    case LimitRefusal::kDaily:
      return kDailyRefusalText;
    case LimitRefusal::kNone:
      break;
  }
  return {};
}

}  // namespace ks
