/*
 * Runs an external program for the door and reports either a start error, as a DOS error number,
 * or an exit code. The program is looked up, its argument list built and its working directory
 * translated before the fork, because the child may only make async-signal-safe calls. The child
 * arranges its descriptors, signals, size limit and directory, then calls execve. A close-on-exec
 * pipe joins the two sides: a stage and errno arriving on it mean the start failed, while end of
 * file means the program is running. The parent reads that pipe first and then waits for the
 * child.
 */
#include "common/platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "common/platform/directory.h"
#include "common/platform/file.h"

extern char** environ;

namespace ks::platform {

namespace {

// Used only when PATH is unset. A PATH that is set but empty is searched as it stands, so a bare
// name then ends in error 2.
constexpr const char* kDefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";

// What the child was doing when it failed; sent back with its errno.
enum ChildStage : int { kSettingUp = 1, kChangingDirectory = 2, kExecuting = 3 };

// True for a name with a slash of either kind or a leading drive letter, so "C:FOO" counts as a
// path although it has no slash. Such names skip the PATH search.
bool IsPathName(std::string_view name) {
  return name.find_first_of("/\\") != std::string_view::npos ||
         (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])));
}

bool HasDirectoryPart(std::string_view text) { return IsPathName(text); }

// No separator is inserted, so this relies on CurrentDirectory() ending in a slash.
std::string Absolute(const std::string& path) {
  return !path.empty() && path[0] == '/' ? path : CurrentDirectory() + path;
}

// A name without a slash lies in the current directory and passes. For "/x" the slash itself is
// kept, so the root is tested rather than an empty string.
bool DirectoryOfExists(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;
  std::string dir = path.substr(0, slash == 0 ? 1 : slash);
  struct stat st;
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The same errno gives different results by stage: ENOENT from chdir is always 3, but from execve
// it is 2 when the program's directory exists and 3 when it does not.
int StartErrorOf(int stage, int error, const std::string& program) {
  if (stage == kChangingDirectory) {
    if (error == ENOENT || error == ENOTDIR) return 3;
    return DosErrorOf(error, false);
  }
  // What starting a program can meet beyond what opening a file can.
  switch (error) {
    case ENOENT:
      return DirectoryOfExists(program) ? 2 : 3;
    case ELOOP:
      return 3;
    case ETXTBSY:
      return 5;
    case ENOMEM:
    case EAGAIN:
      return 8;
    case E2BIG:
      return 10;
    case ENOEXEC:
    case ELIBBAD:
    case EINVAL:
      return 11;
    default:
      return DosErrorOf(error, false);
  }
}

// SIGINT and SIGQUIT are ignored by the door while any program runs, as
// system() does; the dispositions the door had come back when the last run
// ends.
class InterruptsIgnored {
 public:
  InterruptsIgnored() {
    std::lock_guard<std::mutex> hold(mutex_);
    // Only the first of overlapping runs saves the dispositions. A second save would record
    // SIG_IGN as the door's own setting, and the last run would then restore that.
    if (runs_++ > 0) return;
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &saved_int_);
    sigaction(SIGQUIT, &ignore, &saved_quit_);
  }
  ~InterruptsIgnored() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (--runs_ > 0) return;
    sigaction(SIGINT, &saved_int_, nullptr);
    sigaction(SIGQUIT, &saved_quit_, nullptr);
  }
  InterruptsIgnored(const InterruptsIgnored&) = delete;
  InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

 private:
  static inline std::mutex mutex_;
  static inline int runs_ = 0;
  static inline struct sigaction saved_int_ = {};
  static inline struct sigaction saved_quit_ = {};
};

// Sends the child's failure to the door and ends the child.
[[noreturn]] void ChildFailed(int report_fd, int stage) {
  // errno is copied before write can change it.
  int message[2] = {stage, errno};
  ssize_t ignored = ::write(report_fd, message, sizeof message);
  (void)ignored;
  ::_exit(127);
}

// The child's side, between fork and exec: only async-signal-safe calls.
[[noreturn]] void Child(const int (&sources)[3], const char* directory, const char* program,
                        char* const* argv, uint64_t file_size_limit, int report_fd) {
  // Copies above the standard three first, so that a source that is itself
  // 0, 1 or 2 is not overwritten before it has been copied.
  int high[3];
  for (int i = 0; i < 3; ++i) {
    // Takes the lowest free descriptor from 10 up, clear of the three that dup2 is about to
    // replace.
    high[i] = ::fcntl(sources[i], F_DUPFD_CLOEXEC, 10);
    if (high[i] < 0) ChildFailed(report_fd, kSettingUp);
  }
  // dup2 leaves close-on-exec off on its copy, so 0, 1 and 2 survive execve while the high copies
  // vanish.
  for (int i = 0; i < 3; ++i)
    if (::dup2(high[i], i) < 0) ChildFailed(report_fd, kSettingUp);
  // Nothing else of the door's goes with the program.
  if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
    // Fallback when close_range fails. Descriptors are marked here rather than closed because
    // report_fd must stay usable until execve succeeds.
    for (int fd = 3; fd < 1024; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  // An ignored signal stays ignored across execve, so without this reset the program would inherit
  // the door's ignored SIGINT and SIGQUIT. SIGKILL and SIGSTOP are left out because their actions
  // cannot be changed.
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (signal != SIGKILL && signal != SIGSTOP) ::sigaction(signal, &default_action, nullptr);
  }
  // The blocked-signal mask also survives execve, so it is emptied.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // Zero means no limit of our own. The hard limit is only ever lowered: with 5000 wanted, an
  // unlimited hard limit becomes 5000 and one of 1000 stays 1000. The soft limit is then set equal
  // to it.
  if (file_size_limit != 0) {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) ChildFailed(report_fd, kSettingUp);
    const rlim_t wanted = static_cast<rlim_t>(file_size_limit);
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > wanted) limit.rlim_max = wanted;
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ChildFailed(report_fd, kSettingUp);
  }
  // This changes the child's directory only. It comes before execve, so a relative program path
  // would be looked up in the new directory; ResolveProgram makes path names absolute for that
  // reason.
  if (directory != nullptr && ::chdir(directory) != 0) ChildFailed(report_fd, kChangingDirectory);
  ::execve(program, argv, environ);
  ChildFailed(report_fd, kExecuting);
}

// Reads the child's report: true with stage and errno when it failed to
// start.
bool ReadReport(int fd, int* stage, int* error) {
  int message[2];
  size_t got = 0;
  char* into = reinterpret_cast<char*>(message);
  // Blocks until the child reports or its end of the pipe closes, which a successful execve does
  // by itself. Anything short of a full message counts as started.
  while (got < sizeof message) {
    ssize_t n = ::read(fd, into + got, sizeof message - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (got < sizeof message) return false;
  *stage = message[0];
  *error = message[1];
  return true;
}

// The termination of `pid` as an exit code: its own, or 256 + signal. A
// status that cannot be had is reported as 256, which no success code equals.
int WaitForExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 256;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // For example, a program ended by SIGKILL (9) gives 265, beyond the 0 to 255 a normal exit can
  // return.
  if (WIFSIGNALED(status)) return 256 + WTERMSIG(status);
  return 256;
}

}  // namespace

// Only the space separates words; quotes and tabs stay part of them. Runs of spaces yield no empty
// words: in "a  b" the second space is found at its own start position and nothing is added.
std::vector<CommandWord> SplitCommandLine(std::string_view line) {
  std::vector<CommandWord> words;
  size_t start = 0;
  while (start < line.size()) {
    size_t blank = line.find(' ', start);
    if (blank == std::string_view::npos) blank = line.size();
    if (blank > start) words.push_back({std::string(line.substr(start, blank - start)), true});
    start = blank + 1;
  }
  return words;
}

// A pattern without a directory part, such as "*.ZIP", is handed on unchanged, and so is one that
// matches nothing. One word can therefore become several arguments, but never none.
std::vector<std::string> ExpandWord(const DriveMap& drives, const CommandWord& word) {
  if (!word.expand || word.text.find_first_of("*?") == std::string::npos ||
      !HasDirectoryPart(word.text)) {
    return {word.text};
  }
  std::vector<FoundFile> found = FindFiles(drives, word.text);
  if (found.empty()) return {word.text};
  std::vector<std::string> names;
  names.reserve(found.size());
  // The program starts elsewhere: the names it gets must not depend on the
  // door's current directory.
  for (const FoundFile& file : found) names.push_back(Absolute(file.native_path));
  return names;
}

ResolvedProgram ResolveProgram(const DriveMap& drives, std::string_view name,
                               std::string_view search_path) {
  if (name.empty()) return {"", 2};
  if (IsPathName(name)) {
    NativeName native = ToNative(drives, name);
    if (native.error != 0) return {"", native.error};
    std::string path = Absolute(native.path);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return {"", StartErrorOf(kExecuting, errno, path)};
    return {path, 0};
  }
  bool denied = false;
  size_t start = 0;
  // With "/bin:/usr/bin" (13 characters) the start moves from 0 to 5 to 14, which ends the loop.
  while (start <= search_path.size()) {
    size_t colon = search_path.find(':', start);
    if (colon == std::string_view::npos) colon = search_path.size();
    std::string dir(search_path.substr(start, colon - start));
    start = colon + 1;
    // An empty or relative entry would mean the current directory, or the
    // directory the program starts in: never searched.
    if (dir.empty() || dir[0] != '/') continue;
    if (dir.back() != '/') dir += '/';
    NativeName native = ToNative(drives, dir + std::string(name));
    struct stat st;
    if (native.error != 0 || ::stat(native.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      continue;
    if (::access(native.path.c_str(), X_OK) == 0) return {native.path, 0};
    // The search goes on, since a later directory may hold an executable file of that name. Error
    // 5 is returned only when none does.
    denied = true;
  }
  return {"", denied ? 5 : 2};
}

ProcessResult RunProcess(const DriveMap& drives, const std::vector<CommandWord>& words,
                         const ProcessOptions& options) {
  if (words.empty()) return {2, 0};
  const char* path_setting = std::getenv("PATH");
  ResolvedProgram program =
      ResolveProgram(drives, words[0].text, path_setting ? path_setting : kDefaultSearchPath);
  if (program.error != 0) return {program.error, 0};

  std::vector<std::string> arguments;
  // A bare name reaches the program as typed, a path name in its resolved form.
  arguments.push_back(IsPathName(words[0].text) ? program.path : words[0].text);
  for (size_t i = 1; i < words.size(); ++i) {
    for (std::string& argument : ExpandWord(drives, words[i]))
      arguments.push_back(std::move(argument));
  }
  std::vector<char*> argv;
  // These pointers lead into the strings of `arguments`, which must not grow or change from here
  // until the fork.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  std::string directory;
  if (!options.working_directory.empty()) {
    NativeName native = ToNative(drives, options.working_directory);
    if (native.error != 0) return {native.error, 0};
    directory = native.path;
  }

  int null_fd = -1;
  const ProcessIo& io = options.io;
  if (io.input < 0 || io.output < 0 || io.error < 0) {
    // One descriptor serves every stream the caller left negative, hence read and write access.
    null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_fd < 0) return {DosErrorOf(errno, false), 0};
  }
  const int sources[3] = {io.input >= 0 ? io.input : null_fd, io.output >= 0 ? io.output : null_fd,
                          io.error >= 0 ? io.error : null_fd};

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    int error = errno;
    if (null_fd >= 0) ::close(null_fd);
    return {StartErrorOf(kSettingUp, error, program.path), 0};
  }

  ProcessResult result;
  {
    // Ignoring starts before the fork and lasts through the wait, so an interrupt from the
    // keyboard meant for the program does not end the door.
    InterruptsIgnored interrupts;
    pid_t pid = ::fork();
    if (pid == 0) {
      Child(sources, directory.empty() ? nullptr : directory.c_str(), program.path.c_str(),
            argv.data(), options.file_size_limit, report[1]);
    }
    // Saved before close can overwrite it. The parent's write end has to be closed before
    // ReadReport, or end of file would never come.
    int fork_error = errno;
    ::close(report[1]);
    if (pid < 0) {
      result.start_error = StartErrorOf(kSettingUp, fork_error, program.path);
    } else {
      int stage = 0, error = 0;
      bool failed = ReadReport(report[0], &stage, &error);
      // A child that failed to start is waited for too, so that no zombie remains; its exit code
      // 127 is then dropped in favour of the start error.
      int exit_code = WaitForExit(pid);
      if (failed) {
        result.start_error = StartErrorOf(stage, error, program.path);
      } else {
        result.exit_code = exit_code;
      }
    }
  }
  ::close(report[0]);
  if (null_fd >= 0) ::close(null_fd);
  return result;
}

}  // namespace ks::platform
