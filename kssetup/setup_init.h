// `kssetup init`: a first SETUP.KS that is sound on Linux, and the
// directories and display files it names.
//
// The door's directories lie under DIR (itself, temp/, menus/, local/ and
// scan/); RenegadePath is the --bbs directory. The access conditions that
// let a caller see or claim what is not his are the sysop's alone ("s255"),
// every log kind is on, archiver slot 1 is Info-ZIP (unpacking without the
// stored paths, so nothing lands outside the work directory) at its default
// level and slot 2 the same at its fastest level (zip -1), protocol slots
// 1 to 3 are lrzsz's ZMODEM, YMODEM and XMODEM. An existing SETUP.KS is
// replaced only when forced; the display files already in the menu
// directory are kept unless forced, so a sysop's own menus stay.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "common/doorfiles/setup_rec.h"
#include "common/platform/dos_path.h"

namespace ks {

struct InitOptions {
  std::string dir;          // native; made absolute, created when missing
  std::string bbs;          // the RENEGADE.DAT directory, DOS or native
  bool force = false;       // replace SETUP.KS and the display files
  std::string display_dir;  // the shipped display files (ShippedDisplayDir)
};

// The record `init` writes for the absolute native directory `dir` (ending
// in "/") and the BBS directory `bbs`. Fields that do not fit are named in
// `*problems`.
SetupRec DefaultSetup(const std::string& dir, const std::string& bbs,
                      std::vector<std::string>* problems);

// Runs `init`; tells what it did or why it did not to `out`. 0 done, 1 not.
int InitSetup(const platform::DriveMap& drives, const InitOptions& options, std::ostream& out);

}  // namespace ks
