/*
 * Copies whole archiver and protocol slots in and out of the setup record, turning 1-based slot
 * numbers into byte ranges.
 */
#include "common/doorfiles/setup_rec.h"

namespace ks {

namespace {

// The slot must be checked first: for slot 0 the cast of -1 would wrap. One size serves both
// tables, as both slot types take 145 bytes.
BytesField SlotField(size_t table, int slot) {
  return {table + ArchiverRec::kSize * static_cast<size_t>(slot - 1), ArchiverRec::kSize};
}

bool ValidSlot(int slot) { return slot >= 1 && slot <= SetupRec::kSlots; }

}  // namespace

ArchiverRec SetupRec::Archiver(int slot) const {
  if (!ValidSlot(slot)) return ArchiverRec();
  return ArchiverRec(Get(SlotField(kArchiversOffset, slot)));
}

ProtocolRec SetupRec::Protocol(int slot) const {
  if (!ValidSlot(slot)) return ProtocolRec();
  return ProtocolRec(Get(SlotField(kProtocolsOffset, slot)));
}

void SetupRec::SetArchiver(int slot, const Record& archiver) {
  if (ValidSlot(slot)) Set(SlotField(kArchiversOffset, slot), archiver.view());
}

void SetupRec::SetProtocol(int slot, const Record& protocol) {
  if (ValidSlot(slot)) Set(SlotField(kProtocolsOffset, slot), protocol.view());
}

}  // namespace ks
