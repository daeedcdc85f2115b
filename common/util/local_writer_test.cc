#include "common/util/local_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace ks {
namespace {

// The characters of row 1 from column 1 up to the first blank cell.
std::string RowText(const LocalScreen& screen) {
  std::string text;
  for (int c = 1; c <= kScreenColumns && screen.At(c, 1).character != ' '; ++c)
    text += static_cast<char>(screen.At(c, 1).character);
  return text;
}

TEST(LocalWriterTest, PipeCodesSetForegroundAndBackground) {
  LocalScreen screen;
  WriteLocal(screen, "a|14b|17c|09d|25e|00f");
  EXPECT_EQ(RowText(screen), "abcdef");
  const uint8_t expected[] = {
      0x07,  // the screen's starting attribute
      0x0E,  // |14: yellow
      0x1E,  // |17: blue background, foreground kept
      0x19,  // |09: foreground changed, background kept
      0x19,  // |25: 24 to 29 change nothing
      0x10,  // |00: black on blue
  };
  for (int i = 0; i < 6; ++i) EXPECT_EQ(screen.At(i + 1, 1).attribute, expected[i]) << i;
  EXPECT_EQ(screen.column(), 7);
}

TEST(LocalWriterTest, WhatIsNotACodeIsWritten) {
  const std::pair<const char*, const char*> cases[] = {
      {"|3x", "|3x"},                   // first digit above 2
      {"|1x", "|1x"},                   // second character not a digit
      {"a|1", "a|1"},                   // the code runs past the text
      {"a|", "a|"},   {"||15x", "|x"},  // the first "|" is text, the second starts a code
      {"|29x", "x"},                    // consumed although it sets nothing
  };
  for (const auto& [text, shown] : cases) {
    LocalScreen screen;
    WriteLocal(screen, text);
    EXPECT_EQ(RowText(screen), shown) << text;
  }
}

TEST(LocalWriterTest, BackgroundKeepsTheBlinkBit) {
  LocalScreen screen;
  screen.SetAttribute(0x8F);
  WriteLocal(screen, "|20x");
  EXPECT_EQ(screen.At(1, 1).attribute, 0xCF);
}

}  // namespace
}  // namespace ks
