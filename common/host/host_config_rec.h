// RENEGADE.DAT: the host BBS's main configuration, one record of 9471 bytes.
//
// Read once at start-up from SetupRec's RenegadePath and refreshed by the
// read-modify-write of the post counter. Directory texts end in a backslash
// and are joined to file names by concatenation. A text field is honoured up
// to its length byte; the door never relies on its capacity. Bytes that no
// descriptor names are the host's and survive every write unchanged.
#pragma once

#include "common/util/record.h"

namespace ks {

struct HostConfigRec : Record {
  static constexpr size_t kSize = 9471;
  static constexpr int kSecurityLevels = 256;
  static constexpr int kNetAddresses = 20;
  HostConfigRec() : Record(kSize) {}
  explicit HostConfigRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr TextField DataPath{0};        // USERS.DAT, MBASES.DAT, ... live here
  static constexpr TextField MessageDir{164};    // message base files
  static constexpr TextField ProtocolPath{287};  // put before protocol commands
  static constexpr TextField ArchiverPath{328};  // put before archiver commands
  static constexpr StrField BbsName{369, 40};
  static constexpr StrField BbsPhone{410, 12};
  static constexpr TextField SysopName{423};
  static constexpr StrField EmailPostCondition{721, 20};     // ACS for e-mail
  static constexpr StrField RatioExemptCondition{868, 20};   // ACS: no ratios
  static constexpr StrField FreeDownloadCondition{910, 20};  // ACS: no charge
  static constexpr ByteField SysopChatColor{1003};           // scheme slot 0-9
  static constexpr ByteField UserChatColor{1004};            // scheme slot 0-9
  static constexpr ByteField RatioChecksOn{2257};
  static constexpr ByteField CreditSystemOn{2258};
  static constexpr IntField FileRatioFirst{3331};       // 256 per level
  static constexpr IntField KbRatioFirst{3843};         // 256 per level
  static constexpr IntField PostCallRatioFirst{4355};   // 256 per level, x100
  static constexpr IntField DailyFileLimitFirst{4867};  // 256 per level
  static constexpr IntField DailyKbLimitFirst{5379};    // 256 per level
  static constexpr ByteField UploaderCreditOn{5953};
  static constexpr StrField NetmailPostCondition{5997, 20};  // ACS for netmail
  static constexpr IntField UploaderCredit{6018};            // (value div 100) x cost
  static constexpr StrField QwkPacketName{6158, 8};
  static constexpr ByteField DailyLimitsOn{6361};
  static constexpr LongField PostCounter{6373};     // public posts on the BBS
  static constexpr LongField TotalDownloads{6377};  // downloads on the BBS
  static constexpr TextField NetmailOriginText{6387};
  static constexpr WordField NetAddressTableFirst{6448};  // 20 x 4 words

  // The per-security-level tables, indexed by level 0..255.
  static constexpr IntField FileRatio(int level) {
    return IntAt(FileRatioFirst, static_cast<size_t>(level));
  }
  static constexpr IntField KbRatio(int level) {
    return IntAt(KbRatioFirst, static_cast<size_t>(level));
  }
  static constexpr IntField PostCallRatio(int level) {
    return IntAt(PostCallRatioFirst, static_cast<size_t>(level));
  }
  static constexpr IntField DailyFileLimit(int level) {
    return IntAt(DailyFileLimitFirst, static_cast<size_t>(level));
  }
  static constexpr IntField DailyKbLimit(int level) {
    return IntAt(DailyKbLimitFirst, static_cast<size_t>(level));
  }

  // Word `part` (0 zone, 1 net, 2 node, 3 point) of address entry 0..19.
  static constexpr WordField NetAddress(int entry, int part) {
    return WordAt(NetAddressTableFirst, static_cast<size_t>(4 * entry + part));
  }
  static constexpr WordField NetAddressZone(int entry) { return NetAddress(entry, 0); }
};

}  // namespace ks
