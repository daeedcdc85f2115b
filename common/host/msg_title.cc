/*
 * Drops colour codes from a title in one pass, skipping each by its fixed length without looking
 * at what it says.
 */
#include "common/host/msg_title.h"

namespace ks {

std::string StripTitleCodes(std::string_view title) {
  std::string shown;
  size_t i = 0;
  while (i < title.size()) {
    if (title[i] == '|') {
      // This may step past the end, which simply ends the loop: in "Chat|0" i goes from 4 to 7,
      // and the size is 6.
      i += 3;
    } else if (title[i] == '^') {
      i += 2;
    } else {
      shown += title[i++];
    }
  }
  return shown;
}

std::string StripBaseTitle(const MsgBaseRec& base) {
  return StripTitleCodes(base.Get(MsgBaseRec::BaseTitle));
}

}  // namespace ks
