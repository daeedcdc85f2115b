// The host's texts that the door shows: the pause prompt, the chat and shell
// texts and the echo character of password keys.
//
// Generations A and B keep them in DataPath + "STRING.DAT"; C2 and C3 in the
// language files RGLNGPR.DAT and RGLNGTX.DAT of LanguageDir (strings 1, 2, 3,
// 5 and 12). Only generation A has a text for after the sysop's shell (B
// keeps the mail prompt where A kept it, and C has none), so the others show
// nothing there. Missing files: A and B leave every text empty, as the host
// would show them; C2 and C3 fall back to the host's stock texts, since an
// empty pause prompt would leave the caller looking at nothing.
#pragma once

#include <string>

#include "common/host/host_config_rec.h"
#include "common/platform/dos_path.h"

namespace ks {

struct HostTexts {
  char echo_char = 0;  // shown for each key of a password
  std::string chat_start;
  std::string chat_end;
  std::string pause;
  std::string shell;
  std::string shell_return;  // empty where the generation has none
};

// The texts of the host generation of `config`; never fails (every text
// that cannot be read is empty or the stock text).
HostTexts LoadHostTexts(const platform::DriveMap& drives, const HostConfigRec& config);

}  // namespace ks
