#include "common/doorfiles/dupe_rec.h"

#include <string>

#include "common/util/crc32.h"

namespace ks {
namespace {

int32_t AsLong(uint32_t value) { return static_cast<int32_t>(value); }

// Source's length byte and text over the FFh filling, which stays behind the
// text as in every record of the file (a string setter would zero it).
void SetSource(DupeRec* rec, std::string_view text) {
  rec->Set(ByteField{DupeRec::Source.offset}, static_cast<uint8_t>(text.size()));
  rec->Set(BytesField{DupeRec::Source.offset + 1, DupeRec::Source.capacity}, text);
}

// The fields both kinds of reply take from the header.
DupeRec FromHeader(const MsgHeaderRec& header) {
  using H = MsgHeaderRec;
  using P = MsgPartyRec;
  DupeRec rec;
  rec.Set(DupeRec::FromHash, AsLong(TextHash(header.Get(H::InSender(P::ShownName)))));
  rec.Set(DupeRec::ToHash, AsLong(TextHash(header.Get(H::InRecipient(P::ShownName)))));
  rec.Set(DupeRec::SubjectHash, AsLong(TextHash(header.Get(H::Subject))));
  rec.Set(DupeRec::PostedAt, header.Get(H::PostedAt));
  const WordField address[] = {P::Zone, P::Net, P::Node, P::Point};
  for (int i = 0; i < 4; ++i) {
    rec.Set(DupeRec::DestAddressPart(i), header.Get(H::InRecipient(address[i])));
  }
  return rec;
}

}  // namespace

DupeRec::DupeRec() : Record(kSize, std::string(kSize, '\xFF')) {}

DupeRec QwkDupeRec(const MsgHeaderRec& header, uint16_t conference, int32_t written_at,
                   std::string_view text_block) {
  DupeRec rec = FromHeader(header);
  rec.Set(DupeRec::AreaKey, conference);
  rec.Set(DupeRec::BodyCrc, AsLong(TextBlockCrc(text_block)));
  rec.Set(DupeRec::PostedAt, written_at);
  SetSource(&rec, "QWK");
  return rec;
}

DupeRec BlueWaveDupeRec(const MsgHeaderRec& header, std::string_view area_tag, int32_t written_at,
                        std::string_view text_block) {
  DupeRec rec = FromHeader(header);
  rec.Set(DupeRec::AreaKey, AsLong(TextHash(area_tag)));
  rec.Set(DupeRec::BodyCrc, AsLong(TextBlockCrc(text_block)));
  rec.Set(DupeRec::PostedAt, written_at);
  SetSource(&rec, "");
  return rec;
}

}  // namespace ks
