// Feeds arbitrary SETUP.KS files to LoadSetup and reads every field the door
// takes from it, archiver and protocol slots (in range and out) included.
//
// The loader must take any file and keep its promises: a file shorter than
// a record is error 100 and any other loads its first record unchanged;
// every string read fits its field and every slot has its record's size.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/doorfiles/setup_file.h"
#include "common/doorfiles/setup_rec.h"
#include "tests/fuzz/fuzz_support.h"

using ks::SetupRec;
using ks::fuzz::Require;

namespace {

void CheckString(const SetupRec& setup, ks::StrField field) {
  Require(setup.Get(field).size() <= field.capacity);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file = ks::fuzz::InputBytes(data, size);
  ks::fuzz::Scratch& scratch = ks::fuzz::Scratch::Get();
  scratch.Write("SETUP.KS", file);
  SetupRec setup;
  const int error = ks::LoadSetup(scratch.drives(), ks::SetupFileName(scratch.path()), &setup);
  if (file.size() < SetupRec::kSize) {
    Require(error == 100);
    return 0;
  }
  Require(error == 0 && setup.view() == file.substr(0, SetupRec::kSize));

  for (ks::StrField field : {SetupRec::RenegadePath,
                             SetupRec::DoorPath,
                             SetupRec::TempPath,
                             SetupRec::MenuPath,
                             SetupRec::LogFile,
                             SetupRec::LocalUploadPath,
                             SetupRec::LocalDownloadPath,
                             SetupRec::ScanPath,
                             SetupRec::NewFilesList,
                             SetupRec::MainExpertPrompt,
                             SetupRec::ConfigExpertPrompt,
                             SetupRec::TearLine,
                             SetupRec::PacketId,
                             SetupRec::ReadAnyPrivateAcs,
                             SetupRec::QwkAcs,
                             SetupRec::ForwardAcs,
                             SetupRec::ForcedAreaExemptAcs,
                             SetupRec::FileRequestAcs,
                             SetupRec::MainPrompt,
                             SetupRec::ConfigPrompt,
                             SetupRec::EmailAnyNameAcs,
                             SetupRec::NetmailAnyNameAcs})
    CheckString(setup, field);
  for (int i = 1; i <= 5; ++i) CheckString(setup, SetupRec::ReaderFile(i));
  for (int k = 0; k < 10; ++k) CheckString(setup, SetupRec::NetmailAcs(k));
  for (int slot = -1; slot <= SetupRec::kSlots + 1; ++slot) {
    const ks::ArchiverRec archiver = setup.Archiver(slot);
    const ks::ProtocolRec protocol = setup.Protocol(slot);
    Require(archiver.size() == ks::ArchiverRec::kSize && protocol.size() == ks::ProtocolRec::kSize);
    Require(archiver.Get(ks::ArchiverRec::Name).size() <= ks::ArchiverRec::Name.capacity);
    Require(protocol.Get(ks::ProtocolRec::SendCommand).size() <=
            ks::ProtocolRec::SendCommand.capacity);
    if (slot < 1 || slot > SetupRec::kSlots) Require(archiver.Get(ks::ArchiverRec::Key) == 0);
  }
  return 0;
}
