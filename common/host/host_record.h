// A host record: the bytes of one record of a host file and the layout of
// the generation it belongs to.
//
// The record types name their fields as LayoutFields, pointers into the
// layout, so code reads `user.Get(HostUserRec::PostCount)` whatever the
// generation, and the field resolves to that generation's offset and width.
// A field of an array (an address table entry, a per-level table slot) adds
// its index times the width of the field's type. Everything else is the
// one record mechanism of common/util/record.h.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/host/host_profile.h"
#include "common/util/record.h"

namespace ks {

template <class F, class Layout>
struct LayoutField {
  F Layout::*member;
  size_t index = 0;
};

// The width of one element of an array of fields of a type.
constexpr size_t ElementWidth(ByteField) { return 1; }
constexpr size_t ElementWidth(IntField) { return 2; }
constexpr size_t ElementWidth(WordField) { return 2; }
constexpr size_t ElementWidth(LongField) { return 4; }
constexpr size_t ElementWidth(NumberField f) { return f.width; }
constexpr size_t ElementWidth(StrField f) { return f.capacity + 1; }
constexpr size_t ElementWidth(BytesField f) { return f.length; }
constexpr size_t ElementWidth(TextField) { return 0; }

template <class Layout>
class HostRecord : public Record {
 public:
  HostRecord(const HostProfile& profile, const Layout& layout)
      : Record(layout.size), profile_(&profile), layout_(&layout) {}
  HostRecord(const HostProfile& profile, const Layout& layout, std::string_view bytes)
      : Record(layout.size, bytes), profile_(&profile), layout_(&layout) {}

  const HostProfile& profile() const { return *profile_; }
  const Layout& layout() const { return *layout_; }

  // The field descriptor in this record's layout.
  template <class F>
  F Resolve(LayoutField<F, Layout> f) const {
    F field = layout_->*f.member;
    field.offset = OffsetAt(field.offset, ElementWidth(field), f.index);
    return field;
  }

  using Record::Get;
  using Record::Set;
  template <class F>
  auto Get(LayoutField<F, Layout> f) const {
    return Record::Get(Resolve(f));
  }
  template <class F, class V>
  void Set(LayoutField<F, Layout> f, V value) {
    Record::Set(Resolve(f), value);
  }

 private:
  const HostProfile* profile_;
  const Layout* layout_;
};

}  // namespace ks
