/*
 * Runs the whole conversion at the local screen. RunSetconv makes one Conversion, whose Run goes
 * through the steps in a fixed order: look for the files, ask, read and check, write the new
 * setup, delete the old files. Each step returns 0 to go on or an exit code that ends the run, its
 * message already printed by Fail. Deleting comes last because until the new SETUP.KS is written
 * the old files are the only copy of the settings.
 */
#include "setconv/setconv.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/platform/directory.h"
#include "common/platform/file.h"
#include "common/util/local_writer.h"
#include "setconv/convert_setup.h"

namespace ks {

namespace {

constexpr char kSetup[] = "SETUP.KS";
constexpr char kOldSetup[] = "SETUP.$$T";
constexpr char kArchivers[] = "ARCHIVER.KS";
constexpr char kProtocols[] = "PROTOCOL.KS";
constexpr size_t kTableRecords = SetupRec::kSlots;

constexpr size_t kBoxInner = 77;  // between the two border columns

// One line of the banner box: a light left border, a dark right one.
std::string BoxLine(std::string_view color, std::string_view text, char fill = ' ') {
  std::string line = "|17|09\xDB";
  line += color;
  line += text.substr(0, kBoxInner);
  // Pads to 77 columns: an empty text gets 77 fill characters, which draws the box's top and
  // bottom edges. The min keeps the unsigned subtraction from wrapping when a text is longer than
  // the box.
  line.append(kBoxInner - std::min(text.size(), kBoxInner), fill);
  line += "|08\xDB|16\r\n";
  return line;
}

std::string Banner() {
  return BoxLine("|09", "", '\xDF') +
         BoxLine("|15", " SETCONV - Kovasend v1.00.wb1 -> v1.00.wb2 conversion utility") +
         BoxLine("|07",
                 " Merges the old SETUP.KS, ARCHIVER.KS and PROTOCOL.KS into one new SETUP.KS.") +
         BoxLine("|07", " Run it once, in the directory that holds those three files.") +
         BoxLine("|08", "", '\xDC') + "\r\n";
}

constexpr char kWarning[] =
    "|15WARNING - You should only run this utility once, and then delete it.  Running\r\n"
    "|15it on an already-converted setup could cause you to lose your system settings.\r\n"
    "\r\n"
    "|07Proceed? [Yes]: ";

std::string DosText(std::string_view what, int error) {
  return std::string(what) + " (DOS error " + std::to_string(error) + ")";
}

// The first ten 145-byte records of an archiver or protocol file.
template <class Rec>
std::vector<Rec> TableRecords(std::string_view bytes) {
  std::vector<Rec> records;
  // Takes whole records only: 300 bytes would give two, with the last 10 bytes dropped.
  // ReadOldFiles has already insisted on ten records' worth, so ten come out.
  for (size_t i = 0; i < kTableRecords && (i + 1) * Rec::kSize <= bytes.size(); ++i)
    records.emplace_back(bytes.substr(i * Rec::kSize, Rec::kSize));
  return records;
}

// Filled by ReadOldFiles only once all three files have passed their checks.
struct OldFiles {
  OldSetupRec setup;
  std::vector<ArchiverRec> archivers;
  std::vector<ProtocolRec> protocols;
};

// Holds the screen and drive map by reference, so both must outlive it; the directory is its own
// copy.
class Conversion {
 public:
  Conversion(LocalScreen& screen, const platform::DriveMap& drives, std::string_view directory)
      : screen_(screen), drives_(drives), directory_(directory) {}

  int Run(KeySource& keys) {
    screen_.Clear();
    WriteLocal(screen_, Banner());
    if (!platform::RegularFileExists(drives_, Path(kSetup)))
      return Fail("SETUP.KS not found in current directory");
    if (!platform::RegularFileExists(drives_, Path(kArchivers)))
      return Fail("ARCHIVER.KS not found in current directory");
    if (!platform::RegularFileExists(drives_, Path(kProtocols)))
      return Fail("PROTOCL.KS not found in current directory");
    WriteLocal(screen_, kWarning);
    if (!AskProceed(keys)) {
      WriteLocal(screen_, "\r\n\r\n|12Aborted.\r\n");
      return 0;
    }
    WriteLocal(screen_, "\r\n\r\n");

    OldFiles old;
    if (int code = ReadOldFiles(&old)) return code;
    if (int code = WriteNewSetup(ConvertSetup(old.setup, old.archivers, old.protocols)))
      return code;
    if (int code = DeleteOldFiles()) return code;
    WriteLocal(screen_,
               "|16|10Conversion from WIDEBETA1 to WIDEBETA2 completed successfully.\r\n\r\n");
    return 0;
  }

 private:
  std::string Path(std::string_view name) const { return directory_ + std::string(name); }

  // Returns 1, the exit code for an error, so a caller can print and leave in one statement.
  int Fail(std::string_view text) {
    WriteLocal(screen_, "|16|03Error: |07" + std::string(text) + "\r\n\r\n");
    return 1;
  }

  // Enter or Y proceeds, N declines; other keys are ignored. Input that ends
  // without an answer declines, which changes nothing.
  bool AskProceed(KeySource& keys) {
    for (;;) {
      int key = keys.NextKey();
      if (key < 0) return false;
      if (key == 0) {  // an extended key; its scan code is no answer
        // The scan code has to be swallowed, or it would be taken for a letter: Shift+F6 sends 0
        // and then 89, which is "Y".
        keys.NextKey();
        continue;
      }
      // Folds lower case to upper by subtracting 32, so "y" (121) becomes "Y" (89).
      if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
      if (key == '\r' || key == 'Y') return true;
      if (key == 'N') return false;
    }
  }

  // Reads and checks all three files before anything on disk changes.
  int ReadOldFiles(OldFiles* old) {
    std::string setup, archivers, protocols;
    if (int error = platform::ReadWholeFile(drives_, Path(kSetup), &setup))
      return Fail(DosText("Unable to read SETUP.KS", error));
    if (int error = platform::ReadWholeFile(drives_, Path(kArchivers), &archivers))
      return Fail(DosText("Unable to read ARCHIVER.KS", error));
    if (int error = platform::ReadWholeFile(drives_, Path(kProtocols), &protocols))
      return Fail(DosText("Unable to read PROTOCOL.KS", error));
    // Ten records of 145 bytes make 1450, the least each table file may hold. A longer file
    // passes, and what follows the tenth record is ignored.
    if (archivers.size() < kTableRecords * ArchiverRec::kSize) return Fail("Error in ARCHIVER.KS");
    if (protocols.size() < kTableRecords * ProtocolRec::kSize) return Fail("Error in PROTOCOL.KS");
    if (setup.size() < OldSetupRec::kSize) return Fail("Error in SETUP.KS");
    old->setup = OldSetupRec(setup);
    old->archivers = TableRecords<ArchiverRec>(archivers);
    old->protocols = TableRecords<ProtocolRec>(protocols);
    return 0;
  }

  // The old setup becomes SETUP.$$T while the new SETUP.KS is written; if
  // the write fails it is renamed back.
  int WriteNewSetup(const SetupRec& setup) {
    // A run cut short after the rename leaves the old setup under this name, perhaps its only
    // copy, so an existing one is never overwritten. A directory of that name would be in the way
    // as well.
    if (platform::RegularFileExists(drives_, Path(kOldSetup)) ||
        platform::DirectoryExists(drives_, Path(kOldSetup)))
      return Fail("SETUP.$$T already exists in current directory");
    // Nothing on disk has changed before this line, so a failure here needs no undoing.
    if (int error = platform::RenameFile(drives_, Path(kSetup), Path(kOldSetup)))
      return Fail(DosText("Unable to rename SETUP.KS to SETUP.$$T", error));
    int error = platform::WriteWholeFile(drives_, Path(kSetup), setup.view());
    if (error == 0) return 0;
    Fail(DosText("Unable to write SETUP.KS", error));
    // If this fails too, a second error line says so, and the old setup is still there as
    // SETUP.$$T.
    if (int undo = platform::RenameFile(drives_, Path(kOldSetup), Path(kSetup)))
      Fail(DosText("Unable to rename SETUP.$$T back to SETUP.KS", undo));
    return 1;
  }

  int DeleteOldFiles() {
    int code = 0;
    // A failed delete does not stop the loop: the other files are still tried, each failure prints
    // its own line, and the code stays 1.
    for (const char* name : {kOldSetup, kArchivers, kProtocols}) {
      if (int error = platform::DeleteFile(drives_, Path(name)))
        code = Fail(DosText("Unable to delete " + std::string(name), error));
    }
    return code;
  }

  LocalScreen& screen_;
  const platform::DriveMap& drives_;
  std::string directory_;
};

}  // namespace

int RunSetconv(LocalScreen& screen, KeySource& keys, const platform::DriveMap& drives,
               std::string_view directory) {
  return Conversion(screen, drives, directory).Run(keys);
}

}  // namespace ks
