// The closing credits box and the start-up banner.
//
// Their texts are kept enciphered in the program and deciphered when drawn,
// so that a patched binary does not carry other credits by a simple edit.
#pragma once

#include <string>
#include <vector>

#include "common/util/local_screen.h"

namespace ks {

// The four lines of the closing credits box, framed in block characters,
// with |NN colour codes.
std::vector<std::string> ClosingBoxLines();

// Draws the closing credits box on the local screen at the cursor.
void DrawClosingBox(LocalScreen& screen);

// Deciphers a stored text (exposed for the banner of the main menu).
std::string Decipher(const std::vector<unsigned char>& stored);

}  // namespace ks
