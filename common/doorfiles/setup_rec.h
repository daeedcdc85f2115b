// SETUP.KS: the sysop's configuration of the door, one record of 5575 bytes.
//
// The record is loaded whole and kept as its bytes; every module reads its
// fields through the named descriptors below. Only SETCONV and KSSETUP
// write the file.
// Directory fields end in a backslash and are joined to file names by plain
// concatenation. An access condition (ACS) is a string of 20.
#pragma once

#include "common/util/record.h"

namespace ks {

// One archiver or protocol slot: 145 bytes.
struct ArchiverRec : Record {
  static constexpr size_t kSize = 145;
  ArchiverRec() : Record(kSize) {}
  explicit ArchiverRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr ByteField Key{0};                // selecting letter; 0 = empty slot
  static constexpr StrField Name{1, 36};            // shown in menus and logs
  static constexpr StrField PackCommand{38, 50};    // (protocol: send command)
  static constexpr StrField UnpackCommand{89, 50};  // (protocol: receive command)
  static constexpr ByteField SuccessCode{140};      // exit code meaning success
  static constexpr BytesField Reserved141{141, 4};
};

// A protocol slot has the archiver's layout.
struct ProtocolRec : Record {
  static constexpr size_t kSize = 145;
  ProtocolRec() : Record(kSize) {}
  explicit ProtocolRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr ByteField Key{0};
  static constexpr StrField Name{1, 36};
  static constexpr StrField SendCommand{38, 50};
  static constexpr StrField ReceiveCommand{89, 50};
  static constexpr ByteField SuccessCode{140};
};

struct SetupRec : Record {
  static constexpr size_t kSize = 5575;
  static constexpr int kSlots = 10;
  SetupRec() : Record(kSize) {}
  explicit SetupRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr StrField RenegadePath{0, 64};         // RENEGADE.DAT; macro %M
  static constexpr StrField DoorPath{65, 64};            // USERS.KS, DUPES.KS
  static constexpr StrField TempPath{130, 64};           // node work dirs, TEMPLOG
  static constexpr StrField MenuPath{195, 64};           // display and help files
  static constexpr StrField LogFile{260, 64};            // the sysop's log file
  static constexpr StrField LocalUploadPath{325, 64};    // local reply packets
  static constexpr StrField LocalDownloadPath{390, 64};  // local packets
  static constexpr StrField ScanPath{455, 64};           // <n>.SCN files
  static constexpr StrField NewFilesList{520, 50};       // copied into packets
  static constexpr BytesField ReaderFilesBlock{571, 370};
  static constexpr StrField MainExpertPrompt{941, 79};
  static constexpr StrField ConfigExpertPrompt{1021, 79};
  static constexpr StrField TearLine{1101, 29};  // after "--- "
  static constexpr StrField PacketId{1131, 8};   // Blue Wave packet name
  static constexpr StrField ReadAnyPrivateAcs{1140, 20};
  static constexpr StrField QwkAcs{1161, 20};
  static constexpr StrField ForwardAcs{1182, 20};
  static constexpr StrField ForcedAreaExemptAcs{1203, 20};
  static constexpr StrField FileRequestAcs{1224, 20};
  static constexpr ByteField InactivityMinutes{1245};  // 0 = no time-out
  static constexpr ByteField EmailNameMode{1246};      // 0 handle, 1 real, 2 as given
  static constexpr ByteField NetmailNameMode{1247};
  static constexpr ByteField ForcePrivateMail{1248};
  static constexpr ByteField ForcePrivateNetmail{1249};
  static constexpr ByteField TimeoutAction{1250};  // 1 leave, 0 hang up first
  static constexpr ByteField DeleteLocalReplies{1251};
  static constexpr ByteField AllowHangup{1252};
  static constexpr ByteField AreaConfigMode{1253};  // 0 host, 1 own, 2+ caller
  static constexpr IntField PublicPostCredit{1254};
  static constexpr IntField EmailCredit{1256};
  static constexpr ByteField NewUserProtocol{1258};  // 0-based index
  static constexpr ByteField NewUserArchiver{1259};  // 0-based index
  static constexpr ByteField MaxFileRequests{1260};
  static constexpr ByteField MaxPasswordTries{1261};   // 0 = unlimited
  static constexpr ByteField SwapMode{1262};           // no effect here
  static constexpr LongField MaxPacketMessages{1263};  // 0 = no maximum
  static constexpr BytesField Reserved1267{1267, 4};
  static constexpr LongField MaxAreaMessages{1271};  // 0 = no maximum
  static constexpr BytesField Reserved1275{1275, 4};
  static constexpr IntField MaxDupes{1279};
  static constexpr ByteField LogCategories{1281};  // 7 switches: : # - ! = ? +
  static constexpr StrField Reserved1288{1288, 20};
  static constexpr WordField NetAddress{1309};  // 4 words: zone net node point
  static constexpr WordField NetmailDefaultAttrs{1317};
  static constexpr StrField NetmailAcsFirst{1319, 20};  // 10 entries, 21 bytes apart
  static constexpr IntField Reserved1529{1529};
  static constexpr ByteField ExtDescLines{1531};  // at most 9
  static constexpr StrField Reserved1532{1532, 64};
  static constexpr IntField Reserved1597{1597};
  static constexpr StrField Reserved1599{1599, 50};
  static constexpr ByteField Reserved1650{1650};
  static constexpr StrField MainPrompt{1651, 73};
  static constexpr StrField ConfigPrompt{1725, 73};
  static constexpr BytesField Reserved1799{1799, 834};
  static constexpr StrField EmailAnyNameAcs{2633, 20};
  static constexpr StrField NetmailAnyNameAcs{2654, 20};
  static constexpr size_t kArchiversOffset = 2675;
  static constexpr size_t kProtocolsOffset = 4125;

  // Reader file i (1..5): a string of 73 every 74 bytes.
  static constexpr StrField ReaderFile(int i) {
    return StrAt({571, 73}, 74, static_cast<size_t>(i - 1));
  }
  // Netmail access condition k (0..9).
  static constexpr StrField NetmailAcs(int k) {
    return StrAt(NetmailAcsFirst, 21, static_cast<size_t>(k));
  }
  // Log switch of kind k (0..6 for ":", "#", "-", "!", "=", "?", "+").
  static constexpr ByteField LogCategory(int k) {
    return ByteAt(LogCategories, static_cast<size_t>(k));
  }
  // The four words of the BBS's address: 0 zone, 1 net, 2 node, 3 point.
  static constexpr WordField NetAddressPart(int i) {
    return WordAt(NetAddress, static_cast<size_t>(i));
  }

  // Slot s (1..10); a slot outside the table is an empty one.
  ArchiverRec Archiver(int slot) const;
  ProtocolRec Protocol(int slot) const;
  void SetArchiver(int slot, const Record& archiver);
  void SetProtocol(int slot, const Record& protocol);
};

}  // namespace ks
