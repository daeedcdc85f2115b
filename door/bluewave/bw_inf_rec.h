// The header and area list of a Blue Wave packet (<PacketId>.INF, version
// 2): one InfHeaderRec, then one InfAreaRec per area the packet lists.
//
// Texts are plain character arrays: the characters without a length byte,
// ended by the zero bytes behind them (a text as long as its field has no
// zero). Every record is cleared before it is filled, so a BytesField set
// with a text leaves zeros behind it.
#pragma once

#include <cstdint>

#include "common/util/record.h"

namespace ks {

struct InfHeaderRec : Record {
  static constexpr size_t kSize = 1230;
  static constexpr int kReaderFiles = 5;
  static constexpr int kKeywords = 10;
  static constexpr int kFilters = 10;
  static constexpr int kMacros = 3;
  InfHeaderRec() : Record(kSize) {}
  explicit InfHeaderRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr ByteField Version{0};
  static constexpr BytesField ReaderFileNameFirst{1, 13};  // 5 x 13
  static constexpr BytesField RegNumber{66, 9};
  static constexpr ByteField MashType{75};
  static constexpr BytesField LoginName{76, 43};
  static constexpr BytesField AliasName{119, 43};
  static constexpr BytesField InfPassword{162, 21};  // each character + 10
  static constexpr ByteField PasswordType{183};
  static constexpr WordField InfZone{184};
  static constexpr WordField InfNet{186};
  static constexpr WordField InfNode{188};
  static constexpr WordField InfPoint{190};
  static constexpr BytesField InfSysopName{192, 41};
  static constexpr BytesField SystemName{235, 65};
  static constexpr ByteField InfMaxFileRequests{300};
  static constexpr WordField UserFlags{307};
  static constexpr BytesField InfKeywordFirst{309, 21};  // 10 x 21
  static constexpr BytesField InfFilterFirst{519, 21};   // 10 x 21
  static constexpr BytesField InfMacroFirst{729, 80};    // 3 x 80
  static constexpr WordField NetmailFlags{969};
  static constexpr WordField Credits{971};
  static constexpr WordField Debits{973};
  static constexpr ByteField CanForward{975};
  static constexpr WordField InfHeaderLength{976};
  static constexpr WordField InfAreaLength{978};
  static constexpr WordField MixLength{980};
  static constexpr WordField FtiLength{982};
  static constexpr ByteField UsesUplFile{984};
  static constexpr ByteField FromToLength{985};
  static constexpr ByteField SubjectLength{986};
  static constexpr BytesField InfPacketId{987, 9};

  // Bits of UserFlags.
  static constexpr uint16_t kHotkeys = 0x0001;
  static constexpr uint16_t kExpert = 0x0002;
  static constexpr uint16_t kNotOwnMessages = 0x0010;

  // Reader file slot i (1..5), keyword and filter k (0..9), macro m (1..3).
  static constexpr BytesField ReaderFileName(int i) {
    return {OffsetAt(ReaderFileNameFirst.offset, 13, static_cast<size_t>(i - 1)), 13};
  }
  static constexpr BytesField InfKeyword(int k) {
    return {OffsetAt(InfKeywordFirst.offset, 21, static_cast<size_t>(k)), 21};
  }
  static constexpr BytesField InfFilter(int k) {
    return {OffsetAt(InfFilterFirst.offset, 21, static_cast<size_t>(k)), 21};
  }
  static constexpr BytesField InfMacro(int m) {
    return {OffsetAt(InfMacroFirst.offset, 80, static_cast<size_t>(m - 1)), 80};
  }
};

struct InfAreaRec : Record {
  static constexpr size_t kSize = 80;
  InfAreaRec() : Record(kSize) {}
  explicit InfAreaRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr BytesField AreaNumber{0, 6};  // decimal text
  static constexpr BytesField EchoTag{6, 21};
  static constexpr BytesField Title{27, 50};
  static constexpr WordField AreaFlags{77};
  static constexpr ByteField NetworkType{79};

  // Bits of AreaFlags.
  static constexpr uint16_t kSelected = 0x0001;
  static constexpr uint16_t kAnyName = 0x0002;  // another name than the real one
  static constexpr uint16_t kAnonymous = 0x0004;
  static constexpr uint16_t kNetworked = 0x0008;
  static constexpr uint16_t kNetmail = 0x0010;
  static constexpr uint16_t kPost = 0x0020;  // the caller may post
  static constexpr uint16_t kPrivateOnly = 0x0040;
  static constexpr uint16_t kPrivateOnlyArea = 0x0080;
  static constexpr uint16_t kPersonal = 0x0800;  // by NetmailAcs entry 9 (mail), 8 (netmail)

  // NetworkType of a networked base listed as an echo.
  static constexpr uint8_t kEchoNetwork = 2;
};

}  // namespace ks
