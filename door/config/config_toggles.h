// The configuration menu's settings that take one key: the yes/no toggles,
// the packet format and the own area configuration. Each saves the caller's
// door record at once.
#pragma once

#include "door/session/session.h"

namespace ks {

// The yes/no settings of the keys B, D, H, N and X.
enum class ConfigToggle { kOwnMessages, kNukeEmail, kHotkeys, kNumericExtensions, kExpert };

// Flips the setting, saves, and tells the new state; then a pause.
void ToggleSetting(Session& session, ConfigToggle toggle);

// T: QWK back to Blue Wave, or Blue Wave to QWK for a caller who passes
// QwkAcs (refused otherwise); then the format now in use and a pause.
void TogglePacketFormat(Session& session);

// U: with AreaConfigMode 2 or more, asks whether the door keeps the caller's
// own area selection (used from his next visit on); otherwise nothing.
void OwnAreaConfiguration(Session& session);

}  // namespace ks
