// FBASES.DAT: the host's file bases, one record per base; <stem>.DIR: the
// listing of one base, one record per file. Their layouts depend on the host
// generation; the door only reads them.
//
// A base's listing lies in its DownloadDir when bit kListingInDownloadDir of
// BaseFlags is set, else in DataPath; the later generations keep extended
// descriptions in <stem>.EXT beside it (extended_description.h).
#pragma once

#include <cstdint>
#include <string>

#include "common/host/host_record.h"

namespace ks {

struct FileBaseRec : HostRecord<FileBaseLayout> {
  template <class F>
  using Field = LayoutField<F, FileBaseLayout>;
  using L = FileBaseLayout;
  explicit FileBaseRec(const HostProfile& profile) : HostRecord(profile, profile.file_base) {}
  FileBaseRec(const HostProfile& profile, std::string_view bytes)
      : HostRecord(profile, profile.file_base, bytes) {}

  static constexpr Field<StrField> BaseTitle{&L::BaseTitle};
  static constexpr Field<StrField> ListingStem{&L::ListingStem};  // <stem>.DIR
  static constexpr Field<StrField> DownloadDir{&L::DownloadDir};
  static constexpr Field<StrField> UploadDir{&L::UploadDir};
  static constexpr Field<StrField> SeeCondition{&L::SeeCondition};
  static constexpr Field<StrField> DownloadCondition{&L::DownloadCondition};
  static constexpr Field<ByteField> BaseFlags{&L::BaseFlags};

  // Bits of BaseFlags, the same in every generation.
  static constexpr uint8_t kNoRatio = 0x01;
  static constexpr uint8_t kListingInDownloadDir = 0x04;
  static constexpr uint8_t kCdRom = 0x20;
};

struct FileListRec : HostRecord<FileListLayout> {
  template <class F>
  using Field = LayoutField<F, FileListLayout>;
  using L = FileListLayout;
  explicit FileListRec(const HostProfile& profile) : HostRecord(profile, profile.file_list) {}
  FileListRec(const HostProfile& profile, std::string_view bytes)
      : HostRecord(profile, profile.file_list, bytes) {}

  static constexpr Field<StrField> FileName{&L::FileName};
  static constexpr Field<StrField> Description{&L::Description};
  static constexpr Field<IntField> CreditCost{&L::CreditCost};
  static constexpr Field<NumberField> DownloadCount{&L::DownloadCount};
  static constexpr Field<IntField> UploaderNumber{&L::UploaderNumber};
  static constexpr Field<StrField> UploaderName{&L::UploaderName};
  static constexpr Field<LongField> ExtendedRef{&L::ExtendedRef};  // -1 or below 0: none
  static constexpr Field<IntField> ExtendedLength{&L::ExtendedLength};
  static constexpr Field<ByteField> Status{&L::Status};

  // Bits of Status: a file with any of the first three is not offered.
  static constexpr uint8_t kNotValidated = 0x01;
  static constexpr uint8_t kOffline = 0x02;
  static constexpr uint8_t kResumeLater = 0x04;

  // The file's size in bytes: 128-byte blocks and a remainder in the older
  // generations, bytes in the later ones.
  int64_t SizeInBytes() const {
    if (layout().SizeBytes.offset != kAbsent) return Get(Field<LongField>{&L::SizeBytes});
    const int64_t blocks = Get(Field<WordField>{&L::SizeBlocks});
    const int64_t remainder = Get(Field<ByteField>{&L::SizeRemainder});
    return blocks * 128 + remainder;
  }
  // The upload date: "MM/DD/YY" (A), "MM/DD/YYYY" (B) or seconds since 1970
  // (the later generations), as the generation stores it.
  std::string DateText() const { return Get(Field<StrField>{&L::DateText}); }
  int32_t DateSeconds() const { return Get(Field<LongField>{&L::DateTime}); }
  bool Offered() const { return (Get(Status) & (kNotValidated | kOffline | kResumeLater)) == 0; }
};

}  // namespace ks
