/*
 * Builds the new setup record from the old one and the two tables. Four constant tables pair each
 * old field with its new place, one table per field type, and ConvertSetup walks them with Get and
 * Set. Blocks, indexed fields, defaults and table slots follow by hand. A new field that is in
 * neither group stays zero, so carrying over another one means adding a row or a line here.
 */
#include "setconv/convert_setup.h"

namespace ks {

namespace {

using New = SetupRec;
using Old = OldSetupRec;

// Both ends of a row share one field type, so a row cannot pair a string with a number.
struct StrCopy {
  StrField from, to;
};
struct ByteCopy {
  ByteField from, to;
};
struct IntCopy {
  IntField from, to;
};
struct LongCopy {
  LongField from, to;
};

constexpr StrCopy kStrings[] = {
    {Old::RenegadePath, New::RenegadePath},
    {Old::DoorPath, New::DoorPath},
    {Old::DoorPath, New::MenuPath},
    {Old::TempPath, New::TempPath},
    {Old::LogFile, New::LogFile},
    {Old::LocalUploadPath, New::LocalUploadPath},
    {Old::LocalDownloadPath, New::LocalDownloadPath},
    {Old::Reserved1532, New::Reserved1532},
    {Old::Reserved1599, New::Reserved1599},
    {Old::ScanPath, New::ScanPath},
    {Old::NewFilesList, New::NewFilesList},
    {Old::MainExpertPrompt, New::MainExpertPrompt},
    {Old::ConfigExpertPrompt, New::ConfigExpertPrompt},
    {Old::TearLine, New::TearLine},
    {Old::PacketId, New::PacketId},
    {Old::ForwardAcs, New::ForwardAcs},
    {Old::ForcedAreaExemptAcs, New::ForcedAreaExemptAcs},
    {Old::FileRequestAcs, New::FileRequestAcs},
    {Old::Reserved1288, New::Reserved1288},
    {Old::ReadAnyPrivateAcs, New::ReadAnyPrivateAcs},
    {Old::QwkAcs, New::QwkAcs},
};

constexpr ByteCopy kBytes[] = {
    {Old::Reserved1650, New::Reserved1650},
    {Old::InactivityMinutes, New::InactivityMinutes},
    {Old::ForcePrivateMail, New::ForcePrivateMail},
    {Old::ForcePrivateNetmail, New::ForcePrivateNetmail},
    {Old::EmailNameMode, New::EmailNameMode},
    {Old::NetmailNameMode, New::NetmailNameMode},
    {Old::ExtDescLines, New::ExtDescLines},
    {Old::TimeoutAction, New::TimeoutAction},
    {Old::DeleteLocalReplies, New::DeleteLocalReplies},
    {Old::NewUserProtocol, New::NewUserProtocol},
    {Old::NewUserArchiver, New::NewUserArchiver},
    {Old::SwapMode, New::SwapMode},
    {Old::MaxFileRequests, New::MaxFileRequests},
    {Old::MaxPasswordTries, New::MaxPasswordTries},
    {Old::AllowHangup, New::AllowHangup},
};

constexpr IntCopy kInts[] = {
    {Old::Reserved1597, New::Reserved1597}, {Old::Reserved1529, New::Reserved1529},
    {Old::MaxDupes, New::MaxDupes},         {Old::PublicPostCredit, New::PublicPostCredit},
    {Old::EmailCredit, New::EmailCredit},
};

constexpr LongCopy kLongs[] = {
    {Old::MaxPacketMessages, New::MaxPacketMessages},
    {Old::MaxAreaMessages, New::MaxAreaMessages},
};

}  // namespace

SetupRec ConvertSetup(const OldSetupRec& old, const std::vector<ArchiverRec>& archivers,
                      const std::vector<ProtocolRec>& protocols) {
  SetupRec setup;  // zero-filled
  // Copies by value: a 50-character field whose length byte is 3 passes on three characters, and
  // the bytes behind them in the new field stay zero.
  for (const StrCopy& c : kStrings) setup.Set(c.to, old.Get(c.from));
  for (const ByteCopy& c : kBytes) setup.Set(c.to, old.Get(c.from));
  for (const IntCopy& c : kInts) setup.Set(c.to, old.Get(c.from));
  for (const LongCopy& c : kLongs) setup.Set(c.to, old.Get(c.from));

  // Raw bytes with no conversion, so both layouts must agree inside this block.
  setup.Set(New::ReaderFilesBlock, old.Get(Old::ReaderFilesBlock));
  for (int k = 0; k < Old::kLogCategories; ++k)
    setup.Set(New::LogCategory(k), old.Get(Old::LogCategory(k)));
  // The old block holds five words in a row. Words 0 to 3 are the address; word 4, at offset 1533
  // + 4 * 2 = 1541, goes to a field of its own.
  for (int i = 0; i < 4; ++i) setup.Set(New::NetAddressPart(i), old.Get(Old::NetAddressPart(i)));
  setup.Set(New::NetmailDefaultAttrs, old.Get(Old::NetAddressPart(4)));
  for (int k = 0; k < Old::kNetmailAcsEntries; ++k)
    setup.Set(New::NetmailAcs(k), old.Get(Old::NetmailAcs(k)));

  // These have no source in the old record and would otherwise stay zero or empty.
  setup.Set(New::AreaConfigMode, uint8_t{1});
  setup.Set(New::MainPrompt, kDefaultPrompt);
  setup.Set(New::ConfigPrompt, kDefaultPrompt);
  setup.Set(New::EmailAnyNameAcs, kDefaultAnyNameAcs);
  setup.Set(New::NetmailAnyNameAcs, kDefaultAnyNameAcs);

  // Vectors count from 0 and slots from 1: record 0 fills slot 1 and record 9 slot 10. The kSlots
  // bound keeps a longer vector from running past the last slot.
  for (size_t i = 0; i < archivers.size() && i < SetupRec::kSlots; ++i)
    setup.SetArchiver(static_cast<int>(i) + 1, archivers[i]);
  for (size_t i = 0; i < protocols.size() && i < SetupRec::kSlots; ++i)
    setup.SetProtocol(static_cast<int>(i) + 1, protocols[i]);
  return setup;
}

}  // namespace ks
