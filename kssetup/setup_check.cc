#include "kssetup/setup_check.h"

#include "common/doorfiles/setup_file.h"
#include "common/doorfiles/setup_rec.h"
#include "common/host/host_generation.h"
#include "common/host/host_load.h"
#include "common/util/failure.h"

namespace ks {

int CheckSetup(const platform::DriveMap& drives, const std::string& setup_file, std::ostream& out) {
  SetupRec setup;
  if (int error = LoadSetup(drives, setup_file, &setup)) {
    out << setup_file << ": cannot be read (DOS error " << error << ")\n";
    return kCheckUnreadableSetup;
  }
  const std::string renegade_path = setup.Get(SetupRec::RenegadePath);
  HostConfigLoad host;
  try {
    host = LoadHostConfig(drives, renegade_path);
  } catch (const DosFailure& failure) {
    out << "RenegadePath: RENEGADE.DAT cannot be read in \"" << renegade_path << "\" (DOS error "
        << failure.number() << ")\n";
    return kCheckFoundProblems;
  }
  if (!host.problem.empty()) {
    out << "RenegadePath: " << host.problem << "\n";
    return kCheckFoundProblems;
  }
  out << "Host generation " << host.config.profile().name;
  if (!host.version_text.empty()) out << " (version " << host.version_text << ")";
  out << "\n";
  const std::string problem = CheckHostFileSizes(drives, host.config, kEveryNodeFile, 0);
  if (!problem.empty()) {
    out << "DataPath: " << problem << "\n";
    return kCheckFoundProblems;
  }
  return kCheckPassed;
}

}  // namespace ks
