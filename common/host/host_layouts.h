// The layouts of the host's records, one set per host generation.
//
// A layout is a table of field descriptors: where each field the door uses
// lies in that generation's record, and how wide it is. A field that a
// generation does not have has the offset kAbsent: it reads as zero or empty
// and is never written. Counters and per-level tables that are 16 bits in
// one generation and 32 in another are NumberFields. The record types
// (host_config_rec.h and the others) name these fields; host_profile.cc
// holds the tables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/util/record.h"

namespace ks {

// RENEGADE.DAT, record 0.
struct HostConfigLayout {
  size_t size;
  TextField DataPath;
  TextField MessageDir;
  TextField ProtocolPath;
  TextField ArchiverPath;
  TextField LanguageDir;  // the host's language files (later generations)
  StrField BbsName;
  StrField BbsPhone;
  TextField SysopName;
  StrField VersionText;  // "1.25/DOS" (later generations)
  StrField EmailPostCondition;
  StrField RatioExemptCondition;
  StrField FreeDownloadCondition;
  StrField NetmailPostCondition;
  ByteField SysopChatColor;
  ByteField UserChatColor;
  ByteField RatioChecksOn;
  ByteField CreditSystemOn;
  ByteField UploaderCreditOn;
  ByteField DailyLimitsOn;
  IntField UploaderCredit;
  StrField QwkPacketName;
  LongField PostCounter;
  LongField TotalDownloads;
  TextField NetmailOriginText;
  WordField NetAddressTableFirst;  // zone, net, node, point per entry
  int net_addresses;               // entries of the address table
  // Entry 0 of the tables indexed by security level 0..255.
  NumberField FileRatioFirst;
  NumberField KbRatioFirst;
  NumberField PostCallRatioFirst;  // x100
  NumberField DailyFileLimitFirst;
  NumberField DailyKbLimitFirst;
  // The validation levels 'A'..'Z', 55 bytes each, when they live in this
  // record; the new-user security level is byte 26 of an entry.
  size_t ValidationTable;
};

// USERS.DAT, record n for user n.
struct HostUserLayout {
  size_t size;
  StrField Name;
  StrField RealName;
  StrField Phone;
  StrField BirthDateText;   // "MM/DD/YY" (generation A)
  LongField BirthDateTime;  // seconds since 1970, local (later generations)
  StrField Street;
  StrField CityState;
  TextField ZipCode;
  ByteField Flags1;        // restrictions L C V U A * P E
  ByteField Flags2;        // restrictions K M, terminal
  ByteField Flags3;        // restrictions 1-4, exemptions
  ByteField StatusFlags2;  // second byte of the status flags: bit 01h RIP
  ByteField ArFlagsFirst;  // 4 bytes: access letters '@'..'Z' as bits
  ByteField Sex;
  ByteField CurrentConference;  // the conference the caller is in
  LongField KbUploaded;
  LongField KbDownloaded;
  IntField TimeLeftToday;  // minutes
  NumberField FilesUploaded;
  NumberField FilesDownloaded;
  NumberField LogonCount;
  NumberField PostCount;
  NumberField EmailCount;
  NumberField FeedbackCount;
  NumberField KbDownloadedToday;
  NumberField FilesDownloadedToday;
  ByteField WaitingMail;
  ByteField PageLength;
  NumberField ConditionK;  // the message area the caller is in
  NumberField ConditionL;  // the file area the caller is in
  ByteField SecurityLevel;
  ByteField DownloadSecurity;
  LongField Credit;
  LongField Debit;
  LongField ConditionX;  // expiration, seconds since 1970; 0 none
  ByteField ColorScheme;
};

// The meanings of the bits of a message base's BaseFlags; which bit holds
// each differs between generations.
enum class MsgBaseFlag : uint8_t {
  kRealNamesOnly,   // posts show the real name
  kInternetArea,    // an internet area
  kPrivateAllowed,  // private messages exist here
  kForcedScan,      // always scanned
  kHasNewPosts,     // posted to since the host's export
  kAddOrigin,       // networked posts get tear and origin lines
};
inline constexpr int kMsgBaseFlags = 6;

// MBASES.DAT, and the e-mail base's record where the host keeps one.
struct MsgBaseLayout {
  size_t size;
  StrField BaseTitle;
  StrField FileStem;
  StrField ReadCondition;
  StrField PostCondition;
  ByteField AnonymousKind;
  WordField BaseFlags;
  IntField BaseKind;
  StrField OriginText;
  ByteField AddressIndex;
  WordField BaseNumber;
  uint16_t flag_bits[kMsgBaseFlags];  // by MsgBaseFlag
};

// HISTORY.DAT, one record per day.
struct HistoryLayout {
  size_t size;
  NumberField Posts;
  NumberField Emails;
  NumberField Feedback;
  NumberField Downloads;
  LongField DownloadKb;
};

// NODE<n>.DAT.
struct HostNodeLayout {
  size_t size;
  StrField MacroEText;
  StrField MacroCText;
};

// FBASES.DAT, one record per file base.
struct FileBaseLayout {
  size_t size;
  StrField BaseTitle;
  StrField ListingStem;
  StrField DownloadDir;
  StrField UploadDir;
  StrField SeeCondition;
  StrField DownloadCondition;
  ByteField BaseFlags;  // 04h: the listing lies in DownloadDir
};

// <stem>.DIR, one record per file of a file base.
struct FileListLayout {
  size_t size;
  StrField FileName;
  StrField Description;
  IntField CreditCost;
  NumberField DownloadCount;
  // Generations A and B keep the size as 128-byte blocks and a remainder,
  // later ones in bytes.
  ByteField SizeRemainder;
  WordField SizeBlocks;
  LongField SizeBytes;
  IntField UploaderNumber;
  StrField UploaderName;
  StrField DateText;   // "MM/DD/YY" or "MM/DD/YYYY"
  LongField DateTime;  // seconds since 1970, local
  LongField ExtendedRef;
  IntField ExtendedLength;  // bytes, with .EXT files
  ByteField Status;
};

}  // namespace ks
