/*
 * Redraws a percentage in place on one line, for a caller that runs Show first, Step as it goes
 * and Finish last.
 */
#include "door/config/lastread_progress.h"

#include <string>

#include "common/util/text.h"

namespace ks {
namespace {

constexpr int kFigureWidth = 6;

}  // namespace

void LastreadProgress::Show() {
  terminal_.WritePiped("|09\xFE |11Updating lastread pointers |03(0%)  ");
  shown_ = 0;
}

void LastreadProgress::Step(int32_t k, int32_t n) {
  const int p = Percent(k, n);
  // Of 50 steps, step 1 (2%) draws nothing and step 5 (10%) does.
  if (p % 5 != 0 || p == shown_) return;
  terminal_.EraseChars(kFigureWidth);
  std::string figure = "(";
  figure += std::to_string(p);
  figure += "%)";
  terminal_.WriteText(PadRight(figure, kFigureWidth));
  shown_ = p;
}

void LastreadProgress::Finish() {
  terminal_.EraseChars(kFigureWidth);
  terminal_.WriteLines("");
}

}  // namespace ks
