// What KSMAINT shows on the local screen, with pipe colour codes.
//
// The banner fills rows 1 to 6; after it the window is rows 7 to 25 and every
// position of the progress screens is relative to row 7.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/util/local_screen.h"

namespace ks {

// The first row of the window below the banner.
inline constexpr int kMaintWindowTop = 7;

// Clears the screen, shows the banner box and sets the window below it.
void ShowMaintBanner(LocalScreen& screen);

// The banner, then the syntax lines.
void ShowMaintSyntax(LocalScreen& screen);

// Clears the window and writes `text` from its top.
void ShowInWindow(LocalScreen& screen, std::string_view text);

// Writes `text` at `column` of window row `row` (1 the window's top).
void ShowAt(LocalScreen& screen, int column, int row, std::string_view text);

// A number padded on the left with blanks to `width`; a longer number is
// shown whole.
std::string PaddedNumber(int64_t value, int width);

// "|15" and Percent(part, whole) padded to 3: a progress figure.
std::string PercentFigure(int64_t part, int64_t whole);

}  // namespace ks
