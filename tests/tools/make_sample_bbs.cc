// make_sample_bbs DIR [--dos]: writes a small host BBS tree into DIR and
// prints, for a shell's eval, the settings the door needs and its arguments
// in DOOR_ARGS (no argument holds a blank), then the command line as a
// comment.
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "common/platform/directory.h"
#include "tests/fixture/bbs_fixture.h"

namespace {

std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

int Usage() {
  std::cerr << "usage: make_sample_bbs DIR [--dos]\n"
               "  writes a sample BBS tree into DIR; --dos stores C:\\ paths\n"
               "  and maps drive C to DIR through KOVASEND_DRIVES\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return Usage();
  ks::fixture::PathStyle style = ks::fixture::PathStyle::kNative;
  if (argc == 3) {
    if (std::string_view(argv[2]) != "--dos") return Usage();
    style = ks::fixture::PathStyle::kDos;
  }
  try {
    std::filesystem::path dir = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(dir);
    ks::fixture::BbsFixture bbs(std::filesystem::weakly_canonical(dir).string(), style);
    bbs.WriteAll();
    for (const auto& [name, value] : bbs.Environment()) {
      std::cout << "export " << name << "=" << Quoted(value) << "\n";
    }
    std::string arguments;
    for (const std::string& argument : bbs.DoorArguments()) {
      arguments += (arguments.empty() ? "" : " ") + argument;
    }
    std::cout << "DOOR_ARGS=" << Quoted(arguments) << "\n";
    std::cout << "# run: " << Quoted(ks::platform::ProgramDirectory() + "kovasend")
              << " $DOOR_ARGS\n";
  } catch (const std::exception& failure) {
    std::cerr << "make_sample_bbs: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
