// RENEGADE.DAT: the host BBS's main configuration, one record whose size
// tells the host generation (host_profile.h).
//
// Read once at start-up from SetupRec's RenegadePath and refreshed by the
// read-modify-write of the post counter. Directory texts end in a backslash
// and are joined to file names by concatenation. A text field is honoured up
// to its length byte; the door never relies on its capacity. Bytes that no
// descriptor names are the host's and survive every write unchanged, and the
// record is written back at the size it was read.
#pragma once

#include <string>
#include <utility>

#include "common/host/host_record.h"

namespace ks {

struct HostConfigRec : HostRecord<HostConfigLayout> {
  template <class F>
  using Field = LayoutField<F, HostConfigLayout>;
  using L = HostConfigLayout;
  static constexpr int kSecurityLevels = 256;

  explicit HostConfigRec(const HostProfile& profile) : HostRecord(profile, profile.config) {}
  HostConfigRec(const HostProfile& profile, std::string_view bytes)
      : HostRecord(profile, profile.config, bytes) {}

  static constexpr Field<TextField> DataPath{&L::DataPath};          // USERS.DAT, MBASES.DAT, ...
  static constexpr Field<TextField> MessageDir{&L::MessageDir};      // message base files
  static constexpr Field<TextField> ProtocolPath{&L::ProtocolPath};  // before protocol commands
  static constexpr Field<TextField> ArchiverPath{&L::ArchiverPath};  // before archiver commands
  static constexpr Field<TextField> LanguageDir{&L::LanguageDir};    // the host's text files
  static constexpr Field<StrField> BbsName{&L::BbsName};
  static constexpr Field<StrField> BbsPhone{&L::BbsPhone};
  static constexpr Field<TextField> SysopName{&L::SysopName};
  static constexpr Field<StrField> VersionText{&L::VersionText};
  static constexpr Field<StrField> EmailPostCondition{&L::EmailPostCondition};
  static constexpr Field<StrField> RatioExemptCondition{&L::RatioExemptCondition};
  static constexpr Field<StrField> FreeDownloadCondition{&L::FreeDownloadCondition};
  static constexpr Field<StrField> NetmailPostCondition{&L::NetmailPostCondition};
  static constexpr Field<ByteField> SysopChatColor{&L::SysopChatColor};  // scheme slot 0-9
  static constexpr Field<ByteField> UserChatColor{&L::UserChatColor};    // scheme slot 0-9
  static constexpr Field<ByteField> RatioChecksOn{&L::RatioChecksOn};
  static constexpr Field<ByteField> CreditSystemOn{&L::CreditSystemOn};
  static constexpr Field<ByteField> UploaderCreditOn{&L::UploaderCreditOn};
  static constexpr Field<ByteField> DailyLimitsOn{&L::DailyLimitsOn};
  static constexpr Field<IntField> UploaderCredit{&L::UploaderCredit};  // (value div 100) x cost
  static constexpr Field<StrField> QwkPacketName{&L::QwkPacketName};
  static constexpr Field<LongField> PostCounter{&L::PostCounter};        // public posts
  static constexpr Field<LongField> TotalDownloads{&L::TotalDownloads};  // downloads
  static constexpr Field<TextField> NetmailOriginText{&L::NetmailOriginText};

  // The per-security-level tables, indexed by level 0..255.
  static constexpr Field<NumberField> FileRatio(int level) {
    return {&L::FileRatioFirst, static_cast<size_t>(level)};
  }
  static constexpr Field<NumberField> KbRatio(int level) {
    return {&L::KbRatioFirst, static_cast<size_t>(level)};
  }
  static constexpr Field<NumberField> PostCallRatio(int level) {
    return {&L::PostCallRatioFirst, static_cast<size_t>(level)};
  }
  static constexpr Field<NumberField> DailyFileLimit(int level) {
    return {&L::DailyFileLimitFirst, static_cast<size_t>(level)};
  }
  static constexpr Field<NumberField> DailyKbLimit(int level) {
    return {&L::DailyKbLimitFirst, static_cast<size_t>(level)};
  }

  // Word `part` (0 zone, 1 net, 2 node, 3 point) of an address table entry.
  static constexpr Field<WordField> NetAddress(int entry, int part) {
    return {&L::NetAddressTableFirst, static_cast<size_t>(4 * entry + part)};
  }
  static constexpr Field<WordField> NetAddressZone(int entry) { return NetAddress(entry, 0); }
  // The number of entries of the address table.
  int NetAddresses() const { return layout().net_addresses; }

  // The file stem of the private e-mail base: "EMAIL", or what MEMAIL.DAT
  // names where the generation keeps it (set when the record is loaded).
  const std::string& EmailStem() const { return email_stem_; }
  void SetEmailStem(std::string stem) { email_stem_ = std::move(stem); }

 private:
  std::string email_stem_ = "EMAIL";
};

}  // namespace ks
