/*
 * Locates the shipped display files by trying the installed directory and then, if the build names
 * one, the source directory. A directory counts only when every listed file is in it, so a partial
 * installation is passed over.
 */
#include "kssetup/display_files.h"

#include "common/platform/directory.h"

namespace ks {

const std::vector<std::string>& DisplayFileNames() {
  static const std::vector<std::string> names = {
      "KS_MAIN.ANS", "KS_MAIN.ASC",  "KS_CFG.ANS",   "KS_CFG.ASC",   "KS_MAIN.HLP",
      "KS_CFG.HLP",  "KS_AREAS.HLP", "KS_NUSER.HLP", "KS_SHORT.HLP", "KS_BUNDL.HLP"};
  return names;
}

namespace {

bool HoldsDisplayFiles(const std::string& dir) {
  const platform::DriveMap native;
  for (const std::string& name : DisplayFileNames()) {
    if (!platform::RegularFileExists(native, dir + name)) return false;
  }
  return true;
}

}  // namespace

std::string ShippedDisplayDir() {
  const std::string installed = platform::ProgramDirectory() + "../share/kovasend/";
  if (HoldsDisplayFiles(installed)) return installed;
#ifdef KOVASEND_DISPLAY_SOURCE
  // Joined by the compiler, so the macro must be a string literal.
  const std::string source = KOVASEND_DISPLAY_SOURCE "/";
  if (HoldsDisplayFiles(source)) return source;
#endif
  return "";
}

}  // namespace ks
