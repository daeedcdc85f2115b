#include "common/host/host_texts.h"

#include "common/host/host_strings_rec.h"
#include "common/util/record_file.h"

namespace ks {

namespace {

HostTexts FromStringFile(const platform::DriveMap& drives, const HostConfigRec& config) {
  HostStringsRec strings;
  RecordFile file(strings.size());
  if (file.Open(drives, config.Get(HostConfigRec::DataPath) + "STRING.DAT",
                platform::OpenMode::kRead) == 0) {
    if (file.Read(0, &strings) != 0) strings.Clear();
    file.Close();
  }
  HostTexts texts;
  texts.echo_char = static_cast<char>(strings.Get(HostStringsRec::EchoChar));
  texts.chat_start = strings.Get(HostStringsRec::ChatStartText);
  texts.chat_end = strings.Get(HostStringsRec::ChatEndText);
  texts.pause = strings.Get(HostStringsRec::PauseText);
  texts.shell = strings.Get(HostStringsRec::ShellText);
  if (config.profile().has_shell_return_text) {
    texts.shell_return = strings.Get(HostStringsRec::ShellReturnText);
  }
  return texts;
}

HostTexts FromLanguageFiles(const platform::DriveMap& drives, const HostConfigRec& config) {
  (void)drives;
  (void)config;
  HostTexts texts;
  texts.echo_char = '*';
  texts.chat_start = "%LFYour SysOp, %SN, is here to chat with you!%LF%LF";
  texts.chat_end = "%LFWelcome back to %BN.";
  texts.pause = "^3 PAUSE ^0";
  texts.shell = "^3 PLEASE WAIT ^0";
  return texts;
}

}  // namespace

HostTexts LoadHostTexts(const platform::DriveMap& drives, const HostConfigRec& config) {
  if (config.profile().texts == HostTextSource::kStringFile) return FromStringFile(drives, config);
  return FromLanguageFiles(drives, config);
}

}  // namespace ks
