// KSMAINT.JNL: the changes a NUKE still has to make, written before it makes
// any. One header record, then StepCount step records, no padding.
#pragma once

#include "common/util/record.h"

namespace ks {

struct RenamePlanHeaderRec : Record {
  static constexpr size_t kSize = 74;
  static constexpr std::string_view kSignature = "KSMJ";
  RenamePlanHeaderRec() : Record(kSize) {}
  explicit RenamePlanHeaderRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr BytesField Signature{0, 4};  // kSignature
  static constexpr ByteField Phase{4};          // kMovingAside or kNaming
  static constexpr LongField StepCount{5};      // step records that follow
  static constexpr StrField ScanPath{9, 64};    // SetupRec's ScanPath when planned

  // Phase 1: USERS.KS is replaced, the removed users' <n>.SCN deleted and
  // the moving users' <n>.SCN renamed to <new n>.SC~. Phase 2: every
  // <new n>.SC~ renamed to <new n>.SCN.
  static constexpr uint8_t kMovingAside = 1;
  static constexpr uint8_t kNaming = 2;
};

struct RenameStepRec : Record {
  static constexpr size_t kSize = 9;
  RenameStepRec() : Record(kSize) {}
  explicit RenameStepRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr ByteField Kind{0};  // kDelete or kMove
  static constexpr LongField From{1};  // the old record number
  static constexpr LongField To{5};    // the new record number (kMove)

  static constexpr uint8_t kDelete = 1;  // From.SCN belonged to a removed user
  static constexpr uint8_t kMove = 2;    // From.SCN becomes To.SCN
};

}  // namespace ks
