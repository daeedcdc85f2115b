// The door's shipped display files: each fits the caller's 80 x 25 screen
// and names the door's real keys.
#include "kssetup/display_files.h"

#include <gtest/gtest.h>

#include <regex>

#include "common/platform/file.h"
#include "tests/fixture/terminal_rig.h"

namespace ks {
namespace {

std::string Shipped(const std::string& name) {
  std::string contents;
  EXPECT_EQ(platform::ReadWholeFile(platform::DriveMap(), ShippedDisplayDir() + name, &contents), 0)
      << name;
  return contents;
}

// The pages of a file as the caller sees them: the colour, ANSI and
// information codes take no column, a form feed or %CL starts a new page.
std::vector<std::vector<std::string>> Pages(std::string text) {
  text = std::regex_replace(text, std::regex("\x1b\\[[0-9;]*[A-Za-z]"), "");
  text = std::regex_replace(text, std::regex("\\|[0-9][0-9]"), "");
  text = std::regex_replace(text, std::regex("%CL|\f"), "\n\f");
  text = std::regex_replace(text, std::regex("%[A-Z][A-Z]"), "");
  std::vector<std::vector<std::string>> pages(1);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '\f') {
      pages.emplace_back();
      line.erase(0, 1);
    }
    if (!line.empty() || end < text.size()) pages.back().push_back(line);
    start = end + 1;
  }
  return pages;
}

TEST(DisplayFiles, EveryLineFitsInSeventyNineColumnsAndEveryPageOnTheScreen) {
  ASSERT_FALSE(ShippedDisplayDir().empty());
  for (const std::string& name : DisplayFileNames()) {
    const std::string contents = Shipped(name);
    ASSERT_FALSE(contents.empty()) << name;
    for (const auto& page : Pages(contents)) {
      // The status line keeps row 25, a prompt or the pause takes one more.
      EXPECT_LE(page.size(), 23u) << name;
      for (const std::string& line : page) EXPECT_LE(line.size(), 79u) << name << ": " << line;
    }
  }
}

TEST(DisplayFiles, MenusListTheDoorsKeys) {
  struct Case {
    const char* menu;
    const char* keys;
  } cases[] = {{"KS_MAIN", "DUCXG?Q"}, {"KS_CFG", "TCAKPFLMSRHBXDNUVG?Q"}};
  for (const Case& c : cases) {
    for (const char* extension : {".ANS", ".ASC", ".HLP"}) {
      const std::string file = std::string(c.menu) + extension;
      const std::string contents = Shipped(file);
      for (const char* key = c.keys; *key; ++key) {
        const std::string bracketed = std::string("[") + *key + "]";
        const std::string in_help = std::string("|15") + *key + " ";
        const bool listed = contents.find(bracketed) != std::string::npos ||
                            contents.find(std::string("[\x1b[1;37m") + *key) != std::string::npos ||
                            contents.find(in_help) != std::string::npos;
        EXPECT_TRUE(listed) << file << " lacks " << *key;
      }
    }
  }
}

// Shown through the door's own interpreter at 80 x 25, each menu starts on a
// clear screen with its frame on row 1 and does not scroll.
TEST(DisplayFiles, MenusShowWholeOnTheLocalScreen) {
  const platform::DriveMap drives;
  for (const char* menu : {"KS_MAIN", "KS_CFG"}) {
    for (TerminalEmulation emulation : {TerminalEmulation::kAnsi, TerminalEmulation::kNone}) {
      fixture::TerminalRig rig(emulation);
      rig.terminal.SetRecords({nullptr, nullptr, nullptr, nullptr, nullptr, &drives});
      rig.terminal.WritePiped("a line that the menu's clear screen removes\r\n");
      rig.terminal.ShowFile(ShippedDisplayDir() + menu, true);
      const std::string top = rig.Row(1);
      EXPECT_EQ(top.size(), 78u) << menu << ": " << top;
      EXPECT_TRUE(top.front() == '+' || top.front() == '\xc9') << menu << ": " << top;
      EXPECT_NE(rig.Row(2).find("Kovasend offline mail door"), std::string::npos) << menu;
      EXPECT_LE(rig.terminal.CursorRow(), 20) << menu;
    }
  }
}

}  // namespace
}  // namespace ks
