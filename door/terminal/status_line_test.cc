/*
 * Checks the formatted cells on their own, then draws and blanks them on a real local screen. The
 * second test relies on a view that records the transcript, so any text leaking there shows up.
 */
#include "door/terminal/status_line.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(StatusLineTest, NamesInTheirColoursAndLongNamesCut) {
  StatusLineCells cells =
      FormatStatusLine({12, "A Caller With A Very Long Handle", "Real Name", -75, 42});
  ASSERT_EQ(cells.text.size(), 80u);
  ASSERT_EQ(cells.attributes.size(), 80u);
  EXPECT_EQ(cells.text.substr(0, 10), " Node 12 |");
  // The name field holds 17 characters, exactly "A Caller With A V"; the 18th, "e", must not
  // appear.
  size_t name = cells.text.find("A Caller With A V");
  size_t real = cells.text.find("Real Name");
  ASSERT_NE(name, std::string::npos);
  ASSERT_NE(real, std::string::npos);
  EXPECT_EQ(cells.text.find("A Caller With A Ve"), std::string::npos);
  EXPECT_EQ(cells.attributes[name], kStatusNameColor);
  EXPECT_EQ(cells.attributes[real], kStatusRealNameColor);
  // -75 seconds is one minute and 15 seconds, with the sign in front.
  EXPECT_NE(cells.text.find("Left -00:01:15 | Idle 42"), std::string::npos);
}

TEST(StatusLineTest, DrawingLeavesCursorAndTranscriptAlone) {
  struct Recorder : ScreenView {
    void Present(const platform::ScreenCells&, int, int) override {}
    void Transcript(std::string_view text) override { seen.append(text); }
    std::string seen;
  } view;
  LocalScreen screen(&view);
  screen.GotoXY(5, 3);
  DrawStatusLine(screen, 25, FormatStatusLine({1, "Joe", "Joe Q", 60, 0}));
  EXPECT_EQ(screen.column(), 5);
  EXPECT_EQ(screen.row(), 3);
  EXPECT_EQ(view.seen, "");
  // Column 1 holds the leading blank of " Node 1", so the N is in column 2.
  EXPECT_EQ(screen.At(2, 25).character, 'N');
  BlankStatusLine(screen, 25);
  EXPECT_EQ(screen.At(2, 25).character, ' ');
  EXPECT_EQ(screen.At(2, 25).attribute, 7);
}

}  // namespace
}  // namespace ks
