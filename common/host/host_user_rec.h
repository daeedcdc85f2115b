// USERS.DAT: the host's user records; record n is user n (record 0 is not a
// user). Their size and layout depend on the host generation.
//
// The caller's record is read at start-up and refreshed by each
// read-modify-write; another user's record is only ever changed in place.
// Bytes that no descriptor names are the host's and survive every write.
// The meanings of the Flags bits are the same in every generation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/host/host_record.h"
#include "common/util/date_time.h"

namespace ks {

struct HostUserRec : HostRecord<HostUserLayout> {
  template <class F>
  using Field = LayoutField<F, HostUserLayout>;
  using L = HostUserLayout;
  explicit HostUserRec(const HostProfile& profile) : HostRecord(profile, profile.user) {}
  HostUserRec(const HostProfile& profile, std::string_view bytes)
      : HostRecord(profile, profile.user, bytes) {}

  static constexpr Field<StrField> Name{&L::Name};  // logon name (handle)
  static constexpr Field<StrField> RealName{&L::RealName};
  static constexpr Field<StrField> Phone{&L::Phone};
  static constexpr Field<StrField> BirthDateText{&L::BirthDateText};   // "MM/DD/YY"
  static constexpr Field<LongField> BirthDateTime{&L::BirthDateTime};  // seconds since 1970
  static constexpr Field<StrField> Street{&L::Street};
  static constexpr Field<StrField> CityState{&L::CityState};
  static constexpr Field<TextField> ZipCode{&L::ZipCode};
  static constexpr Field<ByteField> Flags1{&L::Flags1};              // restrictions L C V U A * P E
  static constexpr Field<ByteField> Flags2{&L::Flags2};              // restrictions K M, terminal
  static constexpr Field<ByteField> Flags3{&L::Flags3};              // restrictions 1-4, exemptions
  static constexpr Field<ByteField> StatusFlags2{&L::StatusFlags2};  // bit 01h RIP
  static constexpr Field<ByteField> Sex{&L::Sex};                    // 'F' or 'M'
  static constexpr Field<ByteField> CurrentConference{&L::CurrentConference};
  static constexpr Field<LongField> KbUploaded{&L::KbUploaded};
  static constexpr Field<LongField> KbDownloaded{&L::KbDownloaded};
  static constexpr Field<IntField> TimeLeftToday{&L::TimeLeftToday};  // minutes
  static constexpr Field<NumberField> FilesUploaded{&L::FilesUploaded};
  static constexpr Field<NumberField> FilesDownloaded{&L::FilesDownloaded};
  static constexpr Field<NumberField> LogonCount{&L::LogonCount};
  static constexpr Field<NumberField> PostCount{&L::PostCount};  // public messages
  static constexpr Field<NumberField> EmailCount{&L::EmailCount};
  static constexpr Field<NumberField> FeedbackCount{&L::FeedbackCount};  // e-mails to user 1
  static constexpr Field<NumberField> KbDownloadedToday{&L::KbDownloadedToday};
  static constexpr Field<NumberField> FilesDownloadedToday{&L::FilesDownloadedToday};
  static constexpr Field<ByteField> WaitingMail{&L::WaitingMail};
  static constexpr Field<ByteField> PageLength{&L::PageLength};    // screen lines per page
  static constexpr Field<NumberField> ConditionK{&L::ConditionK};  // compared by condition K
  static constexpr Field<NumberField> ConditionL{&L::ConditionL};  // compared by condition L
  static constexpr Field<ByteField> SecurityLevel{&L::SecurityLevel};
  static constexpr Field<ByteField> DownloadSecurity{&L::DownloadSecurity};
  static constexpr Field<LongField> Credit{&L::Credit};
  static constexpr Field<LongField> Debit{&L::Debit};
  static constexpr Field<LongField> ConditionX{&L::ConditionX};    // expiration, condition X
  static constexpr Field<ByteField> ColorScheme{&L::ColorScheme};  // SCHEME.DAT record + 1

  // Byte i (0..2) of Flags.
  static constexpr Field<ByteField> FlagsByte(int i) {
    return {&L::Flags1, static_cast<size_t>(i)};
  }
  // Byte i (0..3) of ArFlags.
  static constexpr Field<ByteField> ArFlagsByte(int i) {
    return {&L::ArFlagsFirst, static_cast<size_t>(i)};
  }

  // The birth date, from the text "MM/DD/YY" of generation A (a two-digit
  // year not above `this_year`'s is of this century, the rest of the one
  // before) or the seconds of later ones; none when it cannot be read.
  std::optional<CivilDay> BirthDate(int this_year) const;
  // The birth date as "MM/DD/YY" in every generation.
  std::string BirthDateShown() const;

  // Bits of Flags1.
  static constexpr uint8_t kNoPublicPost = 0x40;  // restriction P
  static constexpr uint8_t kNoEmail = 0x80;       // restriction E
  // Bits of Flags2.
  static constexpr uint8_t kVt100 = 0x04;   // condition E1
  static constexpr uint8_t kAvatar = 0x10;  // condition EV
  static constexpr uint8_t kNovice = 0x40;  // condition JJ
  static constexpr uint8_t kAnsi = 0x80;    // condition EA
  // Bits of Flags3.
  static constexpr uint8_t kRatioExempt = 0x10;      // restriction 1
  static constexpr uint8_t kPostRatioExempt = 0x20;  // restriction 2
  static constexpr uint8_t kCreditExempt = 0x40;     // restriction 3
  // Bit of StatusFlags2.
  static constexpr uint8_t kRip = 0x01;  // condition ER
};

// A restriction letter of the condition R and the Flags bit it tests.
struct RestrictionFlag {
  char letter;
  int flags_byte;  // 0..2
  uint8_t mask;
};

inline constexpr RestrictionFlag kRestrictionFlags[] = {
    {'L', 0, 0x01}, {'C', 0, 0x02}, {'V', 0, 0x04}, {'U', 0, 0x08}, {'A', 0, 0x10},
    {'*', 0, 0x20}, {'P', 0, 0x40}, {'E', 0, 0x80}, {'K', 1, 0x01}, {'M', 1, 0x02},
    {'1', 2, 0x10}, {'2', 2, 0x20}, {'3', 2, 0x40}, {'4', 2, 0x80},
};

}  // namespace ks
