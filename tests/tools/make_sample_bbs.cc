// make_sample_bbs DIR [--dos]: writes a small host BBS tree into DIR, with
// the door's display files in its menu directory, and
// prints, for a shell's eval, the settings the door needs and its arguments
// in DOOR_ARGS (no argument holds a blank), then the command line as a
// comment.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/doorfiles/door_users.h"
#include "common/platform/directory.h"
#include "common/platform/file.h"
#include "kssetup/display_files.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/message_fixture.h"

namespace {

// Wraps the text in single quotes, inside which the shell expands nothing. A quote within the text
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Three bases with a few days of mail, and an e-mail for the caller.
void AddSampleMail(ks::fixture::BbsFixture& bbs) {
  namespace fx = ks::fixture;
  std::string data = bbs.NativeDir("data");
  std::string msgs = bbs.NativeDir("msgs");
  fx::AddMessageBase(data, fx::LocalBase("GENERAL", 1, "|11General ^3Discussion"));
  fx::AddMessageBase(data, fx::NetworkedBase("FIDONET", 2, "Networked Chat"));
  fx::AddMessageBase(data, fx::PrivateAllowedBase("SUPPORT", 3, "Sysop Support"));
  const char* people[] = {"Sysop", "Mary Smith", "John Q Public", "All"};
  int32_t day = 86400;
  int32_t start = 1797811200;  // 2026-12-20
  for (int i = 0; i < 12; ++i) {
    fx::FixtureMessage message;
    message.from = people[i % 2];
    message.to = people[2 + i % 2];
    message.subject = "Sample message " + std::to_string(i + 1);
    // Steps of 14400 seconds (4 hours): message 0 is posted at `start`, message 11 comes 158400
    // seconds (44 hours) later.
    message.posted_at = start + i * day / 6;
    message.lines = {"This is sample message number " + std::to_string(i + 1) + ".", "",
                     "It was written for the demonstration BBS.", "Regards,", message.from};
    // Deals the messages out in turn, four to a base. GENERAL takes 0, 3, 6 and 9, so it gets even
    // and odd numbers and with them both pairs of names, as do the other two.
    fx::WriteMessage(msgs, i % 3 == 0 ? "GENERAL" : i % 3 == 1 ? "FIDONET" : "SUPPORT", message);
  }
  fx::FixtureMessage mail;
  mail.from = "Sysop";
  mail.to = "John Q Public";
  mail.subject = "Welcome";
  mail.posted_at = start;
  mail.to_user = ks::fixture::BbsFixture::kCaller;
  mail.from_user = ks::fixture::BbsFixture::kSysop;
  mail.lines = {"Welcome to the sample BBS.", "Try the D key for a QWK packet."};
  fx::WriteEmail(msgs, mail);
}

// The caller has used the door before and takes QWK packets, with every base
// selected.
void AddQwkCaller(ks::fixture::BbsFixture& bbs) {
  ks::DoorUsers users;
  ks::platform::DriveMap drives = bbs.Drives();
  const ks::HostUserRec& caller = bbs.user(ks::fixture::BbsFixture::kCaller);
  // Creates a record only when the lookup returns non-zero; otherwise the fields below are set in
  // the record it found.
  if (users.OpenAndFindUser(drives, bbs.setup().Get(ks::SetupRec::DoorPath),
                            caller.Get(ks::HostUserRec::RealName)))
    users.CreateUser(caller, ks::fixture::BbsFixture::kCaller, bbs.setup());
  users.user().Set(ks::DoorUserRec::UseQwk, 1);
  // The same second as the first sample message, so the other eleven are posted after this visit.
  users.user().Set(ks::DoorUserRec::LastVisit, 1797811200);
  users.SaveUser();
  users.CloseUsers();
  // The file is named after the user's record number, which is asked for after CloseUsers and so
  // has to survive the close.
  std::ofstream scan(bbs.NativeDir("scan") + std::to_string(users.UserRecordNumber()) + ".SCN",
                     std::ios::binary);
  // A char goes out as one raw byte, not as a digit, so each base takes three bytes: 1, 0, 1 for
  // the first, nine in all. The numbers are those AddSampleMail gives its bases.
  for (char base = 1; base <= 3; ++base) scan << base << '\0' << '\1';
}

// The door's own menus and help files, as a sysop installs them.
void AddDisplayFiles(const ks::fixture::BbsFixture& bbs) {
  const std::string shipped = ks::ShippedDisplayDir();
  if (shipped.empty()) throw std::runtime_error("the door's display files are not found");
  const ks::platform::DriveMap native;
  for (const std::string& name : ks::DisplayFileNames()) {
    std::string contents;
    // The names are joined without a separator, so both directories must end in one. The write
    // runs only after a read that returned 0.
    if (ks::platform::ReadWholeFile(native, shipped + name, &contents) != 0 ||
        ks::platform::WriteWholeFile(native, bbs.NativeDir("menus") + name, contents) != 0)
      throw std::runtime_error("cannot copy " + shipped + name);
  }
}

int Usage() {
  std::cerr << "usage: make_sample_bbs DIR [--dos]\n"
               "  writes a sample BBS tree into DIR; --dos stores C:\\ paths\n"
               "  and maps drive C to DIR through KOVASEND_DRIVES\n";
  return 2;
}

}  // namespace

// Returns 2 on wrong arguments, 1 on a standard exception and 0 on success. The tree is complete
// before the first setting is printed, so a step that throws while building it leaves the eval no
// settings.
int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return Usage();
  ks::fixture::PathStyle style = ks::fixture::PathStyle::kNative;
  if (argc == 3) {
    if (std::string_view(argv[2]) != "--dos") return Usage();
    style = ks::fixture::PathStyle::kDos;
  }
  try {
    std::filesystem::path dir = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(dir);
    ks::fixture::BbsFixture bbs(std::filesystem::weakly_canonical(dir).string(), style);
    bbs.WriteAll();
    AddSampleMail(bbs);
    AddQwkCaller(bbs);
    AddDisplayFiles(bbs);
    for (const auto& [name, value] : bbs.Environment()) {
      std::cout << "export " << name << "=" << Quoted(value) << "\n";
    }
    std::string arguments;
    for (const std::string& argument : bbs.DoorArguments()) {
      // Single blanks join the arguments, and the shell splits an unquoted $DOOR_ARGS at them
      // again.
      arguments += (arguments.empty() ? "" : " ") + argument;
    }
    std::cout << "DOOR_ARGS=" << Quoted(arguments) << "\n";
    std::cout << "# run: " << Quoted(ks::platform::ProgramDirectory() + "kovasend")
              << " $DOOR_ARGS\n";
  } catch (const std::exception& failure) {
    std::cerr << "make_sample_bbs: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
