// The configuration menu's editors of the caller's keywords (K), filters (F)
// and bundling macros (M). Each loops on its own screen until "Q"; every
// other key but those listed is ignored. Text is typed upper case and held
// to its field: keywords and filters 20 characters, macros 76. Each change
// is saved at once.
#pragma once

#include <string>

#include "door/session/session.h"

namespace ks {

void KeywordsEditor(Session& session);
void FiltersEditor(Session& session);
void MacrosEditor(Session& session);

// The editors' three-line title box around `title`, centred in 77 columns
// with `before` blanks in front and `after` behind.
std::string EditorTitleBox(std::string_view title, int before, int after);

}  // namespace ks
