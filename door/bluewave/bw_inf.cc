/*
 * Fills the fixed-size records that open a packet's .INF file from the session's setup, door user,
 * host user and host configuration. WriteInfHeader has to run first, because it appends the header
 * and then the two mail pseudo-areas, and WriteInfAreaRecord adds one readable base at a time
 * behind them. The three builder functions only return a record, so what reaches the file is
 * decided in the two writers. Access conditions are tested against the caller while a record is
 * being built.
 */
#include "door/bluewave/bw_inf.h"

#include <string>

#include "common/host/msg_title.h"
#include "door/bluewave/bw_fti_rec.h"
#include "door/bluewave/bw_mix_rec.h"

namespace ks {
namespace {

// The header's bit for NetmailAcs entry k (0..7).
constexpr uint16_t kNetmailAcsBits[8] = {0x0002, 0x0010, 0x0080, 0x0200,
                                         0x0400, 0x0800, 0x1000, 0x8000};
// The entries that give a pseudo-area its 0x0800 bit.
constexpr int kEmailAcsEntry = 9;
// Netmail takes entry 8 and mail entry 9, the reverse of the order in which the two areas are
// listed. Entries 0 to 7 feed the header's NetmailFlags instead.
constexpr int kNetmailAcsEntry = 8;

constexpr int kPasswordShift = 10;

// Works on a copy, so the stored password stays as it is. Going through uint8_t makes the sum the
// same whether char is signed or not: code 255 gives 265, which is kept as 9.
std::string ShiftedPassword(std::string_view password) {
  std::string shifted(password);
  for (char& c : shifted) c = static_cast<char>(static_cast<uint8_t>(c) + kPasswordShift);
  return shifted;
}

// The door record and the .INF header each define their own flag constants, so the flags are
// carried over one by one and the door's word is not copied whole.
uint16_t UserFlagsOf(const DoorUserRec& user) {
  uint16_t flags = 0;
  if (user.HasFlag(DoorUserRec::kHotkeys)) flags |= InfHeaderRec::kHotkeys;
  if (user.HasFlag(DoorUserRec::kExpert)) flags |= InfHeaderRec::kExpert;
  if (user.HasFlag(DoorUserRec::kSkipOwnMessages)) flags |= InfHeaderRec::kNotOwnMessages;
  return flags;
}

// Decides both kNetworked and the network type in InfAreaOf, so a base of kind 3 gets neither,
// even with its kInternetArea flag set.
bool IsEchoKind(const MsgBaseRec& base) {
  const int16_t kind = base.Get(MsgBaseRec::BaseKind);
  return kind == 1 || kind == 2;
}

// The name bits of a pseudo-area: any name for a caller who passes the
// area's any-name condition, else by the sysop's name mode.
uint16_t NameBits(bool passes_any_name, uint8_t name_mode) {
  // The two bits are never given together. Mode 0 yields kAnyName, mode 2 kAnonymous and mode 1
  // nothing, but a caller who passes the condition gets kAnonymous in every mode.
  if (passes_any_name || name_mode == 2) return InfAreaRec::kAnonymous;
  return name_mode == 0 ? InfAreaRec::kAnyName : 0;
}

}  // namespace

InfHeaderRec InfHeaderOf(Session& session) {
  using H = InfHeaderRec;
  const SetupRec& setup = session.setup;
  const DoorUserRec& user = session.users.user();
  H header;
  header.Set(H::Version, 2);
  // Slots count from 1, and an unset entry keeps its slot empty without moving later ones up. Slot
  // 3 lies at 1 + 2 * 13 = byte 27.
  for (int i = 1; i <= H::kReaderFiles; ++i)
    header.Set(H::ReaderFileName(i), ReaderFileName(setup, i));
  header.Set(H::MashType, 0);
  header.Set(H::LoginName, session.host_user.Get(HostUserRec::RealName));
  header.Set(H::AliasName, session.host_user.Get(HostUserRec::Name));
  header.Set(H::InfPassword, ShiftedPassword(user.Get(DoorUserRec::Password)));
  header.Set(H::PasswordType, user.Get(DoorUserRec::PasswordUsage));
  header.Set(H::InfZone, setup.Get(SetupRec::NetAddressPart(0)));
  header.Set(H::InfNet, setup.Get(SetupRec::NetAddressPart(1)));
  header.Set(H::InfNode, setup.Get(SetupRec::NetAddressPart(2)));
  header.Set(H::InfPoint, setup.Get(SetupRec::NetAddressPart(3)));
  header.Set(H::InfSysopName, session.host_config.Get(HostConfigRec::SysopName));
  header.Set(H::SystemName, session.host_config.Get(HostConfigRec::BbsName));
  header.Set(H::InfMaxFileRequests, setup.Get(SetupRec::MaxFileRequests));
  header.Set(H::UserFlags, UserFlagsOf(user));
  for (int k = 0; k < H::kKeywords; ++k)
    header.Set(H::InfKeyword(k), user.Get(DoorUserRec::Keyword(k)));
  for (int k = 0; k < H::kFilters; ++k)
    header.Set(H::InfFilter(k), user.Get(DoorUserRec::Filter(k)));
  // Macros count from 1, unlike keywords and filters. Macro 3 starts at 729 + 2 * 80 = 889 and
  // ends just before NetmailFlags at 969.
  for (int m = 1; m <= H::kMacros; ++m) header.Set(H::InfMacro(m), user.Get(DoorUserRec::Macro(m)));
  uint16_t netmail_flags = 0;
  // The header's bits are not evenly spaced, so each entry looks its bit up in the table. Passing
  // only entries 0 and 2 gives 0x0002 | 0x0080 = 0x0082.
  for (int k = 0; k < 8; ++k) {
    if (session.Passes(setup.Get(SetupRec::NetmailAcs(k)))) netmail_flags |= kNetmailAcsBits[k];
  }
  header.Set(H::NetmailFlags, netmail_flags);
  // The word fields take the low 16 bits of the balances, so 70000 is listed as 4464.
  header.Set(H::Credits, static_cast<uint16_t>(session.host_user.Get(HostUserRec::Credit)));
  header.Set(H::Debits, static_cast<uint16_t>(session.host_user.Get(HostUserRec::Debit)));
  header.Set(H::CanForward, session.Passes(setup.Get(SetupRec::ForwardAcs)) ? 1 : 0);
  // The lengths come from the record types themselves, so they follow any change of layout: 1230
  // for the header, 80 for an area, 14 for an index entry.
  header.Set(H::InfHeaderLength, static_cast<uint16_t>(InfHeaderRec::kSize));
  header.Set(H::InfAreaLength, static_cast<uint16_t>(InfAreaRec::kSize));
  header.Set(H::MixLength, static_cast<uint16_t>(MixRec::kSize));
  header.Set(H::FtiLength, static_cast<uint16_t>(FtiRec::kSize));
  header.Set(H::UsesUplFile, 1);
  header.Set(H::FromToLength, 35);
  header.Set(H::SubjectLength, 40);
  header.Set(H::InfPacketId, setup.Get(SetupRec::PacketId));
  return header;
}

InfAreaRec PrivateInfAreaOf(Session& session, bool netmail) {
  using A = InfAreaRec;
  const SetupRec& setup = session.setup;
  A area;
  area.Set(A::AreaNumber, netmail ? "1" : "0");
  area.Set(A::EchoTag, netmail ? "NETMAIL" : "EMAIL");
  area.Set(A::Title, netmail ? "Private Netmail" : "Private Mail");
  // Both pseudo-areas count as selected whatever bases the caller has chosen. Mail starts from
  // 0x0081, and netmail's two extra bits make it 0x0099.
  uint16_t flags = A::kSelected | A::kPrivateOnlyArea;
  if (netmail) flags |= A::kNetworked | A::kNetmail;
  flags |= NameBits(
      session.Passes(setup.Get(netmail ? SetupRec::NetmailAnyNameAcs : SetupRec::EmailAnyNameAcs)),
      setup.Get(netmail ? SetupRec::NetmailNameMode : SetupRec::EmailNameMode));
  // The post condition differs between the two areas, but the kNoEmail restriction takes posting
  // away from both.
  const bool may_post =
      session.Passes(session.host_config.Get(netmail ? HostConfigRec::NetmailPostCondition
                                                     : HostConfigRec::EmailPostCondition)) &&
      (session.host_user.Get(HostUserRec::Flags1) & HostUserRec::kNoEmail) == 0;
  if (may_post) flags |= A::kPost;
  if (session.Passes(setup.Get(SetupRec::NetmailAcs(netmail ? kNetmailAcsEntry : kEmailAcsEntry))))
    flags |= A::kPersonal;
  area.Set(A::AreaFlags, flags);
  return area;
}

InfAreaRec InfAreaOf(Session& session, const MsgBaseRec& base) {
  using A = InfAreaRec;
  A area;
  const uint16_t number = base.Get(MsgBaseRec::BaseNumber);
  // Adding in 32 bits keeps the highest number from wrapping: 65535 becomes "65536", which fits
  // the six-byte field.
  area.Set(A::AreaNumber, std::to_string(uint32_t{number} + 1));
  area.Set(A::EchoTag, base.Get(MsgBaseRec::FileStem));
  area.Set(A::Title, StripBaseTitle(base));
  uint16_t flags = 0;
  // The selection is looked up by BaseNumber, not by the base's position in MBASES.DAT.
  if (session.areas.IsSelected(number)) flags |= A::kSelected;
  if (!base.HasFlag(MsgBaseRec::kRealNamesOnly)) flags |= A::kAnyName;
  if (base.Get(MsgBaseRec::AnonymousKind) != 0) flags |= A::kAnonymous;
  if (IsEchoKind(base)) flags |= A::kNetworked;
  if (session.Passes(base.Get(MsgBaseRec::PostCondition)) &&
      (session.host_user.Get(HostUserRec::Flags1) & HostUserRec::kNoPublicPost) == 0)
    flags |= A::kPost;
  if (!base.HasFlag(MsgBaseRec::kPrivateAllowed)) flags |= A::kPrivateOnly;
  area.Set(A::AreaFlags, flags);
  // NetworkType stays 0 unless the base is both of an echo kind and flagged as an internet area.
  if (IsEchoKind(base) && base.HasFlag(MsgBaseRec::kInternetArea))
    area.Set(A::NetworkType, A::kEchoNetwork);
  return area;
}

void WriteInfHeader(Session& session, BlueWaveFiles& files) {
  // The order of the appends fixes the layout: header at byte 0, Private Mail at 1230, Private
  // Netmail at 1310 and the first base at 1390.
  files.inf.Append(InfHeaderOf(session));
  files.inf.Append(PrivateInfAreaOf(session, false));
  files.inf.Append(PrivateInfAreaOf(session, true));
}

void WriteInfAreaRecord(Session& session, BlueWaveFiles& files, const MsgBaseRec& base) {
  // A skipped base leaves no gap, so a record's place in the list does not tell its area number.
  if (!session.CanRead(base)) return;
  files.inf.Append(InfAreaOf(session, base));
}

}  // namespace ks
