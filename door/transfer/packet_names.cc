/*
 * Builds packet names from the setup and host records, from the files on disk, or from the
 * counters in the caller's record. Only NextBlueWaveExtension changes anything: each call uses up
 * an extension.
 */
#include "door/transfer/packet_names.h"

#include "common/platform/directory.h"

namespace ks {

namespace {

constexpr int kLastLocalCopy = 9;
constexpr int kMaxPacketNumber = 999;
constexpr int32_t kSecondsPerDay = 86400;
constexpr const char* kWeekdays[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

}  // namespace

std::string QwkPacketFileName(const HostConfigRec& config) {
  return config.Get(HostConfigRec::QwkPacketName) + ".QWK";
}

std::string QwkReplyPacketName(const HostConfigRec& config) {
  return config.Get(HostConfigRec::QwkPacketName) + ".REP";
}

std::string BlueWaveReplyName(const SetupRec& setup) {
  return setup.Get(SetupRec::PacketId) + ".NEW";
}

std::string FreeLocalQwkName(const platform::DriveMap& drives, std::string_view dir,
                             std::string_view name) {
  std::string candidate(name);
  if (candidate.empty()) return candidate;
  const std::string directory(dir);
  // Each pass tests the current name and, if it is taken, writes the next digit. The loop can
  // therefore end on an untested '9', which the check after it covers. Nothing is reserved on
  // disk.
  for (int copy = 1;
       copy <= kLastLocalCopy && platform::RegularFileExists(drives, directory + candidate); ++copy)
    candidate.back() = static_cast<char>('0' + copy);
  if (platform::RegularFileExists(drives, directory + candidate)) candidate.back() = 'K';
  return candidate;
}

std::string NextBlueWaveExtension(DoorUserRec* user, SecondsAndWeekday now) {
  if (user->Get(DoorUserRec::NumericExtensions) != 0) {
    uint16_t number = user->Get(DoorUserRec::NextPacketNumber);
    // 999 is still handed out and stores 1000, which the next call turns back into 1.
    if (number == 0 || number > kMaxPacketNumber) number = 1;
    user->Set(DoorUserRec::NextPacketNumber, static_cast<uint16_t>(number + 1));
    std::string extension = ".";
    extension += std::to_string(number);
    return extension;
  }
  // Compares day numbers, so the count restarts at midnight and not after 24 hours: second 86399
  // is day 0, second 86400 is day 1.
  const bool same_day =
      now.seconds / kSecondsPerDay == user->Get(DoorUserRec::LastPacketTime) / kSecondsPerDay;
  const uint8_t today =
      same_day ? static_cast<uint8_t>(user->Get(DoorUserRec::PacketsToday) + 1) : uint8_t{0};
  user->Set(DoorUserRec::PacketsToday, today);
  user->Set(DoorUserRec::LastPacketTime, now.seconds);
  return std::string(".") + kWeekdays[now.weekday % 7] + static_cast<char>('0' + today % 10);
}

}  // namespace ks
