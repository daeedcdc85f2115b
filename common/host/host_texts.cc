/*
 * Fills one HostTexts from the source that the profile in the host's configuration names.
 * LoadHostTexts picks the path: one STRING.DAT record read in a single step, or five language
 * strings looked up by number through LanguageOr. Read errors end inside these functions as
 * cleared or stock texts, so the caller gets a struct and no error code.
 */
#include "common/host/host_texts.h"

#include <optional>
#include <string_view>

#include "common/host/host_strings_rec.h"
#include "common/host/language_strings.h"
#include "common/util/record_file.h"

namespace ks {

namespace {

HostTexts FromStringFile(const platform::DriveMap& drives, const HostConfigRec& config) {
  HostStringsRec strings;
  RecordFile file(strings.size());
  if (file.Open(drives, config.Get(HostConfigRec::DataPath) + "STRING.DAT",
                platform::OpenMode::kRead) == 0) {
    // A failed read ends like a file that would not open, with a cleared record, so no partly read
    // bytes reach the texts below.
    if (file.Read(0, &strings) != 0) strings.Clear();
    file.Close();
  }
  HostTexts texts;
  texts.echo_char = static_cast<char>(strings.Get(HostStringsRec::EchoChar));
  texts.chat_start = strings.Get(HostStringsRec::ChatStartText);
  texts.chat_end = strings.Get(HostStringsRec::ChatEndText);
  texts.pause = strings.Get(HostStringsRec::PauseText);
  texts.shell = strings.Get(HostStringsRec::ShellText);
  // The descriptor points at offset 1379 whatever the generation, so without this test a host that
  // keeps something else there would show it after the shell.
  if (config.profile().has_shell_return_text) {
    texts.shell_return = strings.Get(HostStringsRec::ShellReturnText);
  }
  return texts;
}

// Language string `number`, or `stock` when it cannot be read. A text whose
// last line does not end in "@" is followed by a line end, as the host
// writes it; the pause prompt never is, since the door blanks it again.
std::string LanguageOr(const platform::DriveMap& drives, const std::string& directory, int number,
                       std::string_view stock, bool line_end_allowed = true) {
  const std::optional<LanguageText> text = ReadLanguageText(drives, directory, number);
  if (!text) return std::string(stock);
  if (line_end_allowed && text->line_end_after) return text->text + "\r\n";
  return text->text;
}

HostTexts FromLanguageFiles(const platform::DriveMap& drives, const HostConfigRec& config) {
  const std::string dir = config.Get(HostConfigRec::LanguageDir);
  HostTexts texts;
  const std::string echo = LanguageOr(drives, dir, kLanguageEchoChar, "*", false);
  // A string can be read and still be empty, and front() on an empty string is undefined.
  texts.echo_char = echo.empty() ? '*' : echo.front();
  // LanguageOr returns a stock text as given, without adding a line end, so this one and the next
  // carry their own.
  texts.chat_start = LanguageOr(drives, dir, kLanguageChatStart,
                                "%LFYour SysOp, %SN, is here to chat with you!%LF%LF\r\n");
  texts.chat_end = LanguageOr(drives, dir, kLanguageChatEnd, "%LFWelcome back to %BN.\r\n");
  texts.pause = LanguageOr(drives, dir, kLanguagePause, "^3 PAUSE ^0", false);
  texts.shell = LanguageOr(drives, dir, kLanguageShell, "^3 PLEASE WAIT ^0", false);
  return texts;
}

}  // namespace

HostTexts LoadHostTexts(const platform::DriveMap& drives, const HostConfigRec& config) {
  if (config.profile().texts == HostTextSource::kStringFile) return FromStringFile(drives, config);
  return FromLanguageFiles(drives, config);
}

}  // namespace ks
