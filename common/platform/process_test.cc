#include "common/platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "common/platform/directory.h"
#include "tests/fixture/temp_dir.h"

namespace ks::platform {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object.
class SettingFor {
 public:
  SettingFor(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~SettingFor() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Makes `dir` the process's current directory for the life of the object.
class CurrentDirectoryFor {
 public:
  explicit CurrentDirectoryFor(const std::string& dir) : old_(fs::current_path()) {
    fs::current_path(dir);
  }
  ~CurrentDirectoryFor() { fs::current_path(old_); }

 private:
  fs::path old_;
};

class ProcessTest : public ::testing::Test {
 protected:
  // A shell script `name` in the temporary directory; executable unless
  // `executable` is false.
  std::string Script(const std::string& name, const std::string& body, bool executable = true) {
    std::string path = dir_.path() + name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read);
    return path;
  }
  // A script that writes each argument as "[arg]" and a line end.
  std::string ArgumentPrinter() {
    return Script("args", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done");
  }
  // Runs `words` with standard output to a file; returns what it wrote.
  std::string Output(const std::vector<CommandWord>& words, ProcessOptions options = {},
                     ProcessResult* result = nullptr) {
    std::string path = dir_.path() + "output.txt";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    options.io.output = fd;
    ProcessResult got = RunProcess(drives_, words, options);
    ::close(fd);
    if (result) *result = got;
    EXPECT_EQ(got.start_error, 0);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fixture::TempDir dir_;
  DriveMap drives_;
};

TEST_F(ProcessTest, ExitCodeIsTheProgramsOwnOr256PlusTheSignal) {
  struct Case {
    const char* body;
    int exit_code;
  };
  const Case cases[] = {
      {"exit 0", 0},
      {"exit 3", 3},
      {"exit 255", 255},
      // SIGINT is what a Ctrl-C sends; the door ignores it while the program
      // runs, but the program must get it at its default.
      {"kill -INT $$", 256 + SIGINT},
      {"kill -KILL $$", 256 + SIGKILL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    ProcessResult result = RunProcess(drives_, {{Script("exit", c.body)}}, {});
    EXPECT_EQ(result.start_error, 0);
    EXPECT_EQ(result.exit_code, c.exit_code);
  }
  struct sigaction now;
  ASSERT_EQ(sigaction(SIGINT, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_DFL) << "the door's own SIGINT disposition comes back";
}

TEST_F(ProcessTest, StartErrorsAreDosNumbers) {
  fs::create_directory(dir_.path() + "subdir");
  std::string runnable = Script("runnable", "exit 0");
  struct Case {
    const char* what;
    std::vector<CommandWord> words;
    std::string working_directory;
    int start_error;
  };
  const Case cases[] = {
      {"no words", {}, "", 2},
      {"missing file", {{dir_.path() + "nope"}}, "", 2},
      {"missing directory", {{dir_.path() + "nodir/nope"}}, "", 3},
      {"bare name not on PATH", {{"ks-no-such-program-here"}}, "", 2},
      {"no permission", {{Script("readonly", "exit 0", false)}}, "", 5},
      {"a directory", {{dir_.path() + "subdir"}}, "", 5},
      {"not an executable", {{dir_.path() + "garbage"}}, "", 11},
      {"missing working directory", {{runnable}}, dir_.path() + "gone/", 3},
  };
  std::ofstream(dir_.path() + "garbage") << "\x7f\x01\x02 no format at all";
  fs::permissions(dir_.path() + "garbage", fs::perms::owner_all);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProcessResult result = RunProcess(drives_, c.words, {c.working_directory, {}});
    EXPECT_EQ(result.start_error, c.start_error);
    EXPECT_EQ(result.exit_code, 0);
  }
}

TEST_F(ProcessTest, BareNamesAreLookedUpOnAbsolutePathEntriesOnly) {
  std::string bin = dir_.path() + "bin/";
  fs::create_directory(bin);
  std::ofstream(bin + "ks-probe") << "#!/bin/sh\nexit 7\n";
  fs::permissions(bin + "ks-probe", fs::perms::owner_all);

  // The program lies in the door's current directory and in the directory
  // it starts in; empty, "." and relative entries must not find it there.
  CurrentDirectoryFor cwd(bin);
  {
    SettingFor path("PATH", ".::bin:./");
    EXPECT_EQ(RunProcess(drives_, {{"ks-probe"}}, {bin, {}}).start_error, 2);
  }
  {
    SettingFor path("PATH", "/nonexistent:" + bin);
    ProcessResult result = RunProcess(drives_, {{"ks-probe"}}, {bin, {}});
    EXPECT_EQ(result.start_error, 0);
    EXPECT_EQ(result.exit_code, 7);
    // DOS names ignore case.
    EXPECT_EQ(RunProcess(drives_, {{"KS-PROBE"}}, {}).exit_code, 7);
  }
  // A name with a directory part is used as it is.
  EXPECT_EQ(RunProcess(drives_, {{"./ks-probe"}}, {}).exit_code, 7);
  fs::permissions(bin + "ks-probe", fs::perms::owner_read);
  EXPECT_EQ(ResolveProgram(drives_, "ks-probe", bin).error, 5);
}

TEST_F(ProcessTest, WildcardsWithADirectoryPartAreExpandedSorted) {
  std::string files = dir_.path() + "files/";
  fs::create_directories(files + "D.TXT");  // a directory is not a file
  for (const char* name : {"b.txt", "A.TXT", "c.dat", ".hidden.txt", "noext"})
    std::ofstream(files + name) << name;

  struct Case {
    CommandWord word;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {{files + "*.txt"}, {files + "A.TXT", files + "b.txt"}},
      {{files + "*.*"}, {files + "A.TXT", files + "b.txt", files + "c.dat", files + "noext"}},
      {{files + "?.DAT"}, {files + "c.dat"}},
      {{files + "*.zzz"}, {files + "*.zzz"}},         // nothing matches: as written
      {{"*.*"}, {"*.*"}},                             // no directory part: as written
      {{files + "*.txt", false}, {files + "*.txt"}},  // one file's name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word.text);
    EXPECT_EQ(ExpandWord(drives_, c.word), c.arguments);
  }

  // A relative pattern gives names that do not depend on the door's
  // directory, since the program starts elsewhere.
  CurrentDirectoryFor cwd(dir_.path());
  EXPECT_EQ(ExpandWord(drives_, {"files/?.dat"}),
            std::vector<std::string>{CurrentDirectory() + "files/c.dat"});

  EXPECT_EQ(Output({{ArgumentPrinter()}, {files + "*.txt"}, {"*.*"}}),
            "[" + files + "A.TXT]\n[" + files + "b.txt]\n[*.*]\n");
}

TEST_F(ProcessTest, AWordIsOneArgumentBlanksAndAll) {
  EXPECT_EQ(Output({{ArgumentPrinter()}, {"my file.txt"}, {"two  blanks"}, {"a;rm -rf x"}}),
            "[my file.txt]\n[two  blanks]\n[a;rm -rf x]\n");
  std::vector<CommandWord> split = SplitCommandLine("  zip  -q   pkt *.* ");
  ASSERT_EQ(split.size(), 4u);
  EXPECT_EQ(split[0].text, "zip");
  EXPECT_EQ(split[3].text, "*.*");
  EXPECT_TRUE(split[3].expand);
}

TEST_F(ProcessTest, StartsInTheWorkingDirectoryAndLeavesTheDoorsAlone) {
  std::string work = dir_.path() + "work/";
  fs::create_directory(work);
  std::string before = CurrentDirectory();
  EXPECT_EQ(Output({{"pwd"}}, {work, {}}), work.substr(0, work.size() - 1) + "\n");
  EXPECT_EQ(CurrentDirectory(), before);
}

// The limit holds for the program and what it starts: a write past it ends
// the writer with SIGXFSZ. The door keeps its own limit.
TEST_F(ProcessTest, FileSizeLimitStopsWritesOfTheProgramAndItsChildren) {
  const std::string fill = Script("fill", "head -c 5000 /dev/zero > big; echo $? > status");
  struct Case {
    uint64_t limit;
    uintmax_t size;
    int status;  // of the child that wrote
  };
  for (const Case& c : {Case{0, 5000, 0}, Case{1000, 1000, 128 + SIGXFSZ}, Case{5000, 5000, 0}}) {
    SCOPED_TRACE(c.limit);
    ProcessOptions options;
    options.working_directory = dir_.path();
    options.file_size_limit = c.limit;
    ProcessResult result = RunProcess(drives_, {{fill}}, options);
    EXPECT_EQ(result.start_error, 0);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(fs::file_size(dir_.path() + "big"), c.size);
    std::ifstream status(dir_.path() + "status");
    int code = -1;
    status >> code;
    EXPECT_EQ(code, c.status);
  }
  // Written directly, the program itself dies of it.
  ProcessOptions options;
  options.file_size_limit = 1000;
  options.io.output =
      ::open((dir_.path() + "direct").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ProcessResult result = RunProcess(drives_, {{"head"}, {"-c"}, {"5000"}, {"/dev/zero"}}, options);
  ::close(options.io.output);
  EXPECT_EQ(result.exit_code, 256 + SIGXFSZ);
  std::ofstream(dir_.path() + "door.dat") << std::string(3000, 'x');
  EXPECT_EQ(fs::file_size(dir_.path() + "door.dat"), 3000u);
}

TEST_F(ProcessTest, StandardDescriptorsAreTheCallersAndNothingElseLeaks) {
  std::string input = dir_.path() + "input.txt";
  std::ofstream(input) << "from the line\n";
  int in = ::open(input.c_str(), O_RDONLY);  // inheritable on purpose
  ASSERT_GE(in, 3);
  ProcessOptions options;
  options.io.input = in;
  EXPECT_EQ(Output({{"cat"}}, options), "from the line\n");

  // Without a descriptor given, standard input is /dev/null; and the door's
  // own open descriptor is not passed on.
  std::string probe =
      Script("probe", "cat; test -e /proc/$$/fd/" + std::to_string(in) + " && echo leaked; exit 0");
  EXPECT_EQ(Output({{probe}}), "");
  ::close(in);
}

}  // namespace
}  // namespace ks::platform
