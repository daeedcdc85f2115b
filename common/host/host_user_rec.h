// USERS.DAT: the host's user records, 1567 bytes each; record n is user n
// (record 0 is not a user).
//
// The caller's record is read at start-up and refreshed by each
// read-modify-write; another user's record is only ever changed in place.
// Bytes that no descriptor names are the host's and survive every write.
#pragma once

#include <cstdint>

#include "common/util/record.h"

namespace ks {

struct HostUserRec : Record {
  static constexpr size_t kSize = 1567;
  HostUserRec() : Record(kSize) {}
  explicit HostUserRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr StrField Name{0, 36};  // logon name (handle)
  static constexpr StrField RealName{37, 36};
  static constexpr StrField Phone{95, 12};
  static constexpr StrField BirthDate{108, 8};  // "MM/DD/YY"
  static constexpr StrField Street{135, 30};
  static constexpr StrField CityState{166, 30};
  static constexpr TextField ZipCode{197};
  static constexpr ByteField Flags1{370};       // restrictions L C V U A * P E
  static constexpr ByteField Flags2{371};       // restrictions K M, terminal
  static constexpr ByteField Flags3{372};       // restrictions 1-4, exemptions
  static constexpr BytesField ArFlags{375, 4};  // access letters A-Z as bits
  static constexpr ByteField Sex{404};          // 'F' or 'M'
  static constexpr LongField KbUploaded{409};
  static constexpr LongField KbDownloaded{413};
  static constexpr IntField TimeLeftToday{417};  // minutes
  static constexpr IntField FilesUploaded{423};
  static constexpr IntField FilesDownloaded{425};
  static constexpr WordField LogonCount{427};
  static constexpr WordField PostCount{429};  // public messages
  static constexpr WordField EmailCount{431};
  static constexpr WordField FeedbackCount{433};  // e-mails to user 1
  static constexpr WordField KbDownloadedToday{439};
  static constexpr WordField FilesDownloadedToday{441};
  static constexpr ByteField WaitingMail{443};
  static constexpr ByteField PageLength{445};  // screen lines per page
  static constexpr ByteField ConditionK{449};  // compared by condition K
  static constexpr ByteField ConditionL{450};  // compared by condition L
  static constexpr ByteField SecurityLevel{451};
  static constexpr ByteField DownloadSecurity{452};
  static constexpr LongField Credit{1551};
  static constexpr LongField Debit{1555};
  static constexpr LongField ConditionX{1559};   // seconds since 1970, cond. X
  static constexpr ByteField ColorScheme{1564};  // SCHEME.DAT record + 1

  // Byte i (0..2) of Flags, at 370 + i.
  static constexpr ByteField FlagsByte(int i) { return ByteAt(Flags1, static_cast<size_t>(i)); }
  // Byte i (0..3) of ArFlags, at 375 + i.
  static constexpr ByteField ArFlagsByte(int i) {
    return {ArFlags.offset + static_cast<size_t>(i)};
  }

  // Bits of Flags1.
  static constexpr uint8_t kNoPublicPost = 0x40;  // restriction P
  static constexpr uint8_t kNoEmail = 0x80;       // restriction E
  // Bits of Flags2.
  static constexpr uint8_t kAvatar = 0x10;      // condition EV
  static constexpr uint8_t kFlag2Bit04 = 0x04;  // condition EN
  static constexpr uint8_t kFlag2Bit40 = 0x40;  // condition JJ
  static constexpr uint8_t kAnsi = 0x80;        // condition EA
  // Bits of Flags3.
  static constexpr uint8_t kRatioExempt = 0x10;   // restriction 1
  static constexpr uint8_t kCreditExempt = 0x40;  // restriction 3
};

// A restriction letter of the condition R and the Flags bit it tests.
struct RestrictionFlag {
  char letter;
  ByteField byte;
  uint8_t mask;
};

inline constexpr RestrictionFlag kRestrictionFlags[] = {
    {'L', HostUserRec::Flags1, 0x01}, {'C', HostUserRec::Flags1, 0x02},
    {'V', HostUserRec::Flags1, 0x04}, {'U', HostUserRec::Flags1, 0x08},
    {'A', HostUserRec::Flags1, 0x10}, {'*', HostUserRec::Flags1, 0x20},
    {'P', HostUserRec::Flags1, 0x40}, {'E', HostUserRec::Flags1, 0x80},
    {'K', HostUserRec::Flags2, 0x01}, {'M', HostUserRec::Flags2, 0x02},
    {'1', HostUserRec::Flags3, 0x10}, {'2', HostUserRec::Flags3, 0x20},
    {'3', HostUserRec::Flags3, 0x40}, {'4', HostUserRec::Flags3, 0x80},
};

}  // namespace ks
