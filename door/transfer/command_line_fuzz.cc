// Feeds arbitrary archiver and protocol command templates to the command
// line builder, with macro values and file arguments from the input too.
//
// Input, joined by the part separator: the host's directory prefix, the
// template, the three file arguments (%D %F %I), RenegadePath (%M), the
// node's macro texts (%C %E), and a part whose bytes give the line speeds,
// node number and COM port.
//
// The builder must take anything and keep its promises: a shown text of at
// most 255 characters, no empty word, every word free of blanks unless a
// macro value (or the directory a relative name is made absolute in) put
// them there, and a template without macros read as the sysop's shell reads
// a typed line.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "door/transfer/command_line.h"
#include "tests/fuzz/fuzz_support.h"

using ks::fuzz::ByteAt;
using ks::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = ks::fuzz::Parts(ks::fuzz::InputBytes(data, size), 9);
  ks::MacroValues values;
  const std::string_view numbers = parts[8];
  values.line_speed = static_cast<int32_t>(ByteAt(numbers, 0) << 8 | ByteAt(numbers, 1)) * 100;
  values.door_sys_speed = static_cast<int32_t>(ByteAt(numbers, 2) << 8 | ByteAt(numbers, 3));
  values.node_number = ByteAt(numbers, 4);
  values.com_port = ByteAt(numbers, 5) % 10;
  values.renegade_path = parts[5];
  values.node_text_c = parts[6];
  values.node_text_e = parts[7];
  const ks::FileArguments files{std::string(parts[2]), std::string(parts[3]),
                                std::string(parts[4])};
  ks::fuzz::Scratch& scratch = ks::fuzz::Scratch::Get();

  const ks::CommandLine line =
      ks::BuildCommandLine(scratch.drives(), parts[0], parts[1], values, files);
  Require(line.text.size() <= 255);
  const bool values_have_blanks = [&] {
    for (std::string_view value : {parts[2], parts[3], parts[4], parts[5], parts[6], parts[7]})
      if (value.find(' ') != std::string_view::npos) return true;
    return std::filesystem::current_path().string().find(' ') != std::string::npos;
  }();
  for (const ks::platform::CommandWord& word : line.words) {
    Require(!word.text.empty());
    if (!values_have_blanks) Require(word.text.find(' ') == std::string::npos);
  }
  // A template without macros is the prefix and the template, split.
  const std::string plain = std::string(parts[0]) + std::string(parts[1]);
  if (plain.find('%') == std::string::npos && line.error == 0) {
    Require(line.text == plain.substr(0, 255));
    const ks::CommandLine typed = ks::PlainCommandLine(plain);
    Require(typed.words.size() == line.words.size());
    for (size_t i = 0; i < typed.words.size(); ++i) {
      Require(typed.words[i].text == line.words[i].text);
      Require(typed.words[i].expand);
    }
  }
  return 0;
}
