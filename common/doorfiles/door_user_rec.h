// USERS.KS: the door's own settings of every caller who has entered it, 816
// bytes per caller, no header. Record n is door user n; the number also names
// his area selection file <n>.SCN. A caller is matched to his record by his
// real name; the record is written back whole after every change.
//
// Records the door creates are zero outside the fields it sets; the reserved
// bytes (763, 775..815) stay zero and are carried unchanged.
#pragma once

#include <cstdint>

#include "common/util/record.h"

namespace ks {

struct DoorUserRec : Record {
  static constexpr size_t kSize = 816;
  static constexpr int kKeywords = 10;
  static constexpr int kFilters = 10;
  static constexpr int kMacros = 3;
  DoorUserRec() : Record(kSize) {}
  explicit DoorUserRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr StrField UserName{0, 36};           // host logon name at creation; shown only
  static constexpr StrField RealName{37, 36};          // host real name at creation; the lookup key
  static constexpr WordField HostUserNumber{74};       // host user number at creation; never read
  static constexpr StrField Password{76, 20};          // door/reader password; empty = none
  static constexpr ByteField PasswordUsage{97};        // 0 off, 1 door, 2 reader, 3 both
  static constexpr WordField Flags{98};                // the k... bits below
  static constexpr StrField KeywordFirst{100, 20};     // 10 x string[20]; empty = unused
  static constexpr StrField FilterFirst{310, 20};      // 10 x string[20]; empty = unused
  static constexpr StrField MacroFirst{520, 76};       // 3 x string[76]; empty = unused
  static constexpr ByteField ArchiverIndex{751};       // 0-based: SetupRec archiver slot i + 1
  static constexpr ByteField ProtocolIndex{752};       // 0-based: SetupRec protocol slot i + 1
  static constexpr LongField MessageLimit{753};        // messages per packet; 0 = no limit
  static constexpr LongField LastVisit{757};           // start of the previous session; 0 = never
  static constexpr ByteField UseQwk{761};              // 1 QWK, 0 Blue Wave
  static constexpr ByteField OwnAreaConfig{762};       // 1 own <n>.SCN, 0 host's scan files
  static constexpr ByteField PacketsToday{764};        // Blue Wave packets on LastPacketTime's day
  static constexpr ByteField ScanPrivateMail{765};     // "Private Mail" selected
  static constexpr ByteField ScanPrivateNetmail{766};  // "Private Netmail" selected
  static constexpr ByteField NukeEmail{767};           // delete packed e-mail after sending
  static constexpr ByteField NumericExtensions{768};   // 1 ".1".."999", 0 day-of-week names
  static constexpr WordField NextPacketNumber{769};    // next numeric extension, 1..999
  static constexpr LongField LastPacketTime{771};      // last day-of-week-named packet

  // Bits of Flags; the others are always 0.
  static constexpr uint16_t kHotkeys = 0x0001;
  static constexpr uint16_t kExpert = 0x0002;
  static constexpr uint16_t kSkipOwnMessages = 0x0008;  // do not bundle his own messages

  // Keyword k, filter k (0..9) and macro m (1..3).
  static constexpr StrField Keyword(int k) {
    return StrAt(KeywordFirst, 21, static_cast<size_t>(k));
  }
  static constexpr StrField Filter(int k) { return StrAt(FilterFirst, 21, static_cast<size_t>(k)); }
  static constexpr StrField Macro(int m) {
    return StrAt(MacroFirst, 77, static_cast<size_t>(m - 1));
  }

  bool HasFlag(uint16_t bit) const { return (Get(Flags) & bit) != 0; }
};

}  // namespace ks
