// SETUP.KS of the first layout: one record of 1935 bytes.
//
// Only the fields that the conversion carries over are named; every other
// byte of the record is discarded. A field is named after the SetupRec field
// it becomes; the reserved ones are named by their offset in SetupRec.
// Strings are copied by value, so only the characters a length byte counts
// (clamped to the field) travel.
#pragma once

#include <string_view>

#include "common/util/record.h"

namespace ks {

struct OldSetupRec : Record {
  static constexpr size_t kSize = 1935;
  OldSetupRec() : Record(kSize) {}
  explicit OldSetupRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr StrField RenegadePath{0, 64};
  static constexpr StrField DoorPath{65, 64};  // also becomes MenuPath
  static constexpr StrField TempPath{130, 64};
  static constexpr StrField LogFile{195, 64};
  static constexpr StrField LocalUploadPath{260, 64};
  static constexpr StrField LocalDownloadPath{325, 64};
  static constexpr StrField Reserved1532{390, 64};
  static constexpr IntField Reserved1597{455};
  static constexpr StrField Reserved1599{457, 50};
  static constexpr ByteField Reserved1650{508};
  static constexpr StrField ScanPath{509, 64};
  static constexpr BytesField ReaderFilesBlock{651, 370};  // copied as a block
  static constexpr StrField NewFilesList{1021, 50};
  static constexpr StrField MainExpertPrompt{1072, 79};
  static constexpr StrField ConfigExpertPrompt{1152, 79};
  static constexpr StrField TearLine{1232, 29};
  static constexpr StrField PacketId{1262, 8};
  static constexpr StrField ForwardAcs{1272, 20};
  static constexpr ByteField InactivityMinutes{1293};
  static constexpr ByteField ForcePrivateMail{1294};
  static constexpr ByteField ForcePrivateNetmail{1295};
  static constexpr StrField ForcedAreaExemptAcs{1296, 20};
  static constexpr ByteField EmailNameMode{1317};
  static constexpr ByteField NetmailNameMode{1318};
  static constexpr StrField FileRequestAcs{1319, 20};
  static constexpr IntField Reserved1529{1340};
  static constexpr ByteField ExtDescLines{1342};
  static constexpr ByteField LogCategories{1462};  // 7 switches, as in SetupRec
  static constexpr ByteField TimeoutAction{1469};
  static constexpr ByteField DeleteLocalReplies{1470};
  static constexpr ByteField NewUserProtocol{1471};
  static constexpr ByteField NewUserArchiver{1472};
  static constexpr ByteField SwapMode{1473};
  static constexpr ByteField MaxFileRequests{1475};
  static constexpr ByteField MaxPasswordTries{1476};
  static constexpr LongField MaxPacketMessages{1477};
  static constexpr LongField MaxAreaMessages{1485};
  static constexpr IntField MaxDupes{1493};
  static constexpr ByteField AllowHangup{1495};
  static constexpr IntField PublicPostCredit{1497};
  static constexpr IntField EmailCredit{1499};
  static constexpr StrField Reserved1288{1512, 20};
  // Five words: zone, net, node, point, then the default netmail attributes.
  static constexpr WordField NetAddress{1533};
  static constexpr StrField NetmailAcsFirst{1635, 20};  // 10 entries, 21 bytes apart
  static constexpr StrField ReadAnyPrivateAcs{1866, 20};
  static constexpr StrField QwkAcs{1887, 20};

  static constexpr int kLogCategories = 7;
  static constexpr int kNetmailAcsEntries = 10;

  static constexpr StrField NetmailAcs(int k) {
    return StrAt(NetmailAcsFirst, 21, static_cast<size_t>(k));
  }
  static constexpr ByteField LogCategory(int k) {
    return ByteAt(LogCategories, static_cast<size_t>(k));
  }
  // Word i (0..4) of the address block; word 4 is the netmail attributes.
  static constexpr WordField NetAddressPart(int i) {
    return WordAt(NetAddress, static_cast<size_t>(i));
  }
};

}  // namespace ks
