#include "common/platform/file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace ks::platform {

int MissingNameError(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return 2;
  std::string dir = path.substr(0, slash == 0 ? 1 : slash);
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 2 : 3;
}

int DosErrorOf(int errno_value, bool writing) {
  switch (errno_value) {
    case 0:
      return 0;
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
      return 5;
    case EBADF:
      return 6;
    case EROFS:
      return 150;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 101;
    default:
      return writing ? 101 : 100;
  }
}

File::~File() { Close(); }

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      append_fd_(std::exchange(other.append_fd_, -1)),
      path_(std::move(other.path_)),
      size_when_opened_(other.size_when_opened_),
      size_known_(other.size_known_) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    append_fd_ = std::exchange(other.append_fd_, -1);
    path_ = std::move(other.path_);
    size_when_opened_ = other.size_when_opened_;
    size_known_ = other.size_known_;
  }
  return *this;
}

int File::Open(const DriveMap& drives, std::string_view name, OpenMode mode) {
  // Most names exist as written, and then ToNative would take that spelling:
  // opening it without creating tells as much, without an lstat first. Only
  // a name not there as written is looked up caselessly. A new file is
  // created only under the name ToNative gives, and kCreateNew must see
  // every spelling.
  if (mode != OpenMode::kCreateNew) {
    NativeName as_written = ToNativeAsWritten(drives, name);
    if (as_written.error != 0) return as_written.error;
    const int error = OpenFlags(as_written.path, mode, false);
    if (error != kNotThere) return error;
  }
  NativeName native = ToNative(drives, name);
  if (native.error != 0) return native.error;
  return OpenNative(native.path, mode);
}

int File::OpenAsWritten(const DriveMap& drives, std::string_view name, OpenMode mode) {
  NativeName native = ToNativeAsWritten(drives, name);
  if (native.error != 0) return native.error;
  const int error = OpenNative(native.path, mode);
  if (error != 2 && error != 3) return error;
  // The directory may have been renamed since it was remembered.
  ForgetResolvedDirectories();
  native = ToNativeAsWritten(drives, name);
  if (native.error != 0) return native.error;
  return OpenNative(native.path, mode);
}

int File::OpenNative(const std::string& path, OpenMode mode) {
  const int error = OpenFlags(path, mode, true);
  return error == kNotThere ? MissingNameError(path) : error;
}

int File::OpenFlags(const std::string& path, OpenMode mode, bool may_create) {
  Close();
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::kRead:
      flags |= O_RDONLY;
      break;
    case OpenMode::kReadWrite:
      flags |= O_RDWR;
      break;
    case OpenMode::kCreate:
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
    case OpenMode::kOpenAlways:
      flags |= O_RDWR | O_CREAT;
      break;
    case OpenMode::kReadPlainFile:
      flags |= O_RDONLY | O_NOFOLLOW | O_NONBLOCK;
      break;
    case OpenMode::kCreateNew:
      flags |= O_RDWR | O_CREAT | O_EXCL;  // O_EXCL: a link is never followed
      break;
  }
  const bool reading = mode == OpenMode::kRead || mode == OpenMode::kReadPlainFile;
  if (!may_create) flags &= ~(O_CREAT | O_EXCL);
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) {
    if (errno == ENOENT || (!may_create && errno == ENOTDIR)) return kNotThere;
    if (errno == ELOOP && mode == OpenMode::kReadPlainFile) return 5;  // a link
    return DosErrorOf(errno, !reading);
  }
  // Opened for reading, it may be a directory, which DOS never opens; for
  // writing, the open itself refuses one (EISDIR). A file made new or cut
  // to nothing is empty; the size of one opened for writing is asked when
  // it is wanted.
  size_known_ = true;
  size_when_opened_ = 0;
  if (reading) {
    struct stat st {};
    const bool stated = fstat(fd, &st) == 0;
    if ((stated && S_ISDIR(st.st_mode)) ||
        (mode == OpenMode::kReadPlainFile && (!stated || !S_ISREG(st.st_mode)))) {
      ::close(fd);
      return 5;
    }
    size_when_opened_ = stated ? static_cast<uint64_t>(st.st_size) : 0;
  } else if (mode == OpenMode::kReadWrite || mode == OpenMode::kOpenAlways) {
    size_known_ = false;
  }
  if (mode == OpenMode::kReadPlainFile) ::fcntl(fd, F_SETFL, O_RDONLY);
  fd_ = fd;
  path_ = path;
  return 0;
}

uint64_t File::size_when_opened() const {
  if (!size_known_ && fd_ >= 0) {
    struct stat st {};
    size_when_opened_ = fstat(fd_, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    size_known_ = true;
  }
  return size_when_opened_;
}

int File::Close() {
  int error = 0;
  if (append_fd_ >= 0 && ::close(append_fd_) != 0) error = DosErrorOf(errno, true);
  if (fd_ >= 0 && ::close(fd_) != 0 && error == 0) error = DosErrorOf(errno, true);
  fd_ = append_fd_ = -1;
  return error;
}

int File::ReadAt(uint64_t offset, void* buffer, size_t length, size_t* got) {
  *got = 0;
  if (fd_ < 0) return 103;
  auto* out = static_cast<char*>(buffer);
  while (*got < length) {
    ssize_t n = ::pread(fd_, out + *got, length - *got, static_cast<off_t>(offset + *got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return DosErrorOf(errno, false);
    }
    if (n == 0) break;
    *got += static_cast<size_t>(n);
  }
  return 0;
}

int File::ReadExactly(uint64_t offset, void* buffer, size_t length) {
  size_t got = 0;
  int error = ReadAt(offset, buffer, length, &got);
  if (error != 0) return error;
  return got == length ? 0 : 100;
}

int File::WriteAt(uint64_t offset, const void* buffer, size_t length) {
  if (fd_ < 0) return 103;
  const auto* in = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < length) {
    ssize_t n = ::pwrite(fd_, in + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return DosErrorOf(errno, true);
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

int File::WriteAt(uint64_t offset, const std::vector<std::string_view>& parts) {
  if (fd_ < 0) return 103;
  std::vector<iovec> pending;
  pending.reserve(parts.size());
  for (std::string_view part : parts) {
    if (!part.empty()) pending.push_back({const_cast<char*>(part.data()), part.size()});
  }
  size_t first = 0;
  while (first < pending.size()) {
    const int count = static_cast<int>(std::min<size_t>(pending.size() - first, IOV_MAX));
    ssize_t n = ::pwritev(fd_, pending.data() + first, count, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return DosErrorOf(errno, true);
    }
    offset += static_cast<uint64_t>(n);
    // Past what was written; a part written in part goes on from there.
    auto left = static_cast<size_t>(n);
    while (first < pending.size() && left >= pending[first].iov_len)
      left -= pending[first++].iov_len;
    if (left > 0) {
      pending[first].iov_base = static_cast<char*>(pending[first].iov_base) + left;
      pending[first].iov_len -= left;
    }
  }
  return 0;
}

int File::Append(const void* buffer, size_t length, uint64_t* landed) {
  return AppendOnce(buffer, length, landed, false);
}

int File::AppendOrCutBack(const void* buffer, size_t length, uint64_t* landed) {
  return AppendOnce(buffer, length, landed, true);
}

int File::AppendOnce(const void* buffer, size_t length, uint64_t* landed, bool cut_back) {
  if (fd_ < 0) return 103;
  if (append_fd_ < 0) {
    append_fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (append_fd_ < 0) return DosErrorOf(errno, true);
  }
  // One write call: the kernel places it at the end atomically, so writers
  // on other nodes never overlap it.
  ssize_t n;
  do {
    n = ::write(append_fd_, buffer, length);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return DosErrorOf(errno, true);  // nothing was written
  off_t end = ::lseek(append_fd_, 0, SEEK_CUR);
  if (end < 0) return DosErrorOf(errno, true);
  *landed = static_cast<uint64_t>(end) - static_cast<uint64_t>(n);
  if (static_cast<size_t>(n) == length) return 0;
  if (cut_back && n > 0) {
    // A failed cut leaves a partial record, which the next append under the
    // lock deals with; the write's failure is what counts.
    (void)::ftruncate(fd_, static_cast<off_t>(*landed));
  }
  return 101;
}

int File::Size(uint64_t* size) const {
  *size = 0;
  if (fd_ < 0) return 103;
  struct stat st;
  if (fstat(fd_, &st) != 0) return DosErrorOf(errno, false);
  *size = static_cast<uint64_t>(st.st_size);
  return 0;
}

int File::Truncate(uint64_t size) {
  if (fd_ < 0) return 103;
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return DosErrorOf(errno, true);
  return 0;
}

int File::Sync() {
  if (fd_ < 0) return 103;
  if (::fsync(fd_) != 0) return DosErrorOf(errno, true);
  return 0;
}

int File::SyncFileSystem() {
  if (fd_ < 0) return 103;
  if (::syncfs(fd_) != 0) return DosErrorOf(errno, true);
  return 0;
}

bool File::Reserve(uint64_t offset, uint64_t length) {
  if (fd_ < 0 || length == 0) return false;
  return ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                     static_cast<off_t>(length)) == 0;
}

int File::DiskSpace(uint64_t* bytes) const {
  *bytes = 0;
  if (fd_ < 0) return 103;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return DosErrorOf(errno, false);
  *bytes = static_cast<uint64_t>(st.st_blocks) * 512;  // st_blocks counts 512-byte units
  return 0;
}

namespace {

int64_t MonotonicUs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

int SetLock(int fd, short type, uint64_t offset, uint64_t length) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(offset);
  range.l_len = static_cast<off_t>(length);
  int result;
  do {
    result = ::fcntl(fd, F_OFD_SETLK, &range);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

int LockErrorOf(int errno_value) {
  switch (errno_value) {
    case EINVAL:
    case EOPNOTSUPP:
    case ENOLCK:
      return 1;  // the file system keeps no locks
    default:
      return DosErrorOf(errno_value, true);
  }
}

}  // namespace

int File::Lock(uint64_t offset, uint64_t length, int wait_ms) {
  if (fd_ < 0) return 103;
  // Locks are held for a few writes, so a short first pause mostly finds
  // the lock free; the pause grows to 2 ms so that a long wait costs little.
  constexpr int64_t kLongestPauseUs = 2000;
  const int64_t deadline = MonotonicUs() + int64_t{wait_ms} * 1000;
  int64_t pause_us = 50;
  for (;;) {
    const int error = SetLock(fd_, F_WRLCK, offset, length);
    if (error == 0) return 0;
    if (error != EAGAIN && error != EACCES) return LockErrorOf(error);
    const int64_t left = deadline - MonotonicUs();
    if (left <= 0) return kLockViolation;
    const int64_t pause = std::min(pause_us, left);
    timespec sleep{pause / 1000000, (pause % 1000000) * 1000};
    while (::nanosleep(&sleep, &sleep) != 0 && errno == EINTR) {
    }
    pause_us = std::min(pause_us * 2, kLongestPauseUs);
  }
}

int File::Unlock(uint64_t offset, uint64_t length) {
  if (fd_ < 0) return 103;
  const int error = SetLock(fd_, F_UNLCK, offset, length);
  return error == 0 ? 0 : LockErrorOf(error);
}

int FileLock::Acquire(File& file, uint64_t offset, uint64_t length, int wait_ms) {
  Release();
  if (int error = file.Lock(offset, length, wait_ms)) return error;
  file_ = &file;
  offset_ = offset;
  length_ = length;
  return 0;
}

void FileLock::Release() {
  // A file closed meanwhile has given the lock back already.
  if (file_ != nullptr && file_->is_open()) (void)file_->Unlock(offset_, length_);
  file_ = nullptr;
}

int File::LinkCount(uint64_t* links) const {
  *links = 0;
  if (fd_ < 0) return 103;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return DosErrorOf(errno, false);
  *links = static_cast<uint64_t>(st.st_nlink);
  return 0;
}

WriterState FindWriter(const DriveMap& drives, std::string_view name) {
  NativeName native = ToNative(drives, name);
  if (native.error != 0) return WriterState::kUnknown;
  const int fd = ::open(native.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return WriterState::kUnknown;
  // A writer opening the file while the lease is held would make the kernel
  // signal this process (SIGIO, which ends it by default); ignored, the
  // writer only waits the moment until the lease is given back.
  struct sigaction ignore = {}, old = {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGIO, &ignore, &old);
  WriterState state = WriterState::kUnknown;
  if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
    state = WriterState::kNone;
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
  } else if (errno == EAGAIN) {
    state = WriterState::kOpenForWriting;
  }
  ::close(fd);
  ::sigaction(SIGIO, &old, nullptr);
  return state;
}

int ReadWholeFile(const DriveMap& drives, std::string_view name, std::string* contents) {
  contents->clear();
  File file;
  if (int error = file.Open(drives, name, OpenMode::kRead)) return error;
  uint64_t size = 0;
  if (int error = file.Size(&size)) return error;
  contents->resize(size);
  size_t got = 0;
  if (int error = file.ReadAt(0, contents->data(), size, &got)) return error;
  contents->resize(got);
  return 0;
}

int WriteWholeFile(const DriveMap& drives, std::string_view name, std::string_view contents) {
  File file;
  if (int error = file.Open(drives, name, OpenMode::kCreate)) return error;
  if (int error = file.WriteAt(0, contents.data(), contents.size())) return error;
  return file.Close();
}

}  // namespace ks::platform
