// Files by DOS name, with DOS error numbers.
//
// POSIX has no sharing modes: a file opened read/write without a lock is what
// "read/write, deny none" means, so several nodes share every file. Records
// are read and written at explicit offsets. An append that other nodes may
// race with is one write on a descriptor opened with O_APPEND; the offset it
// landed at is taken from the descriptor afterwards.
//
// Nodes that change a shared file take an advisory write lock on what they
// change (File::Lock, FileLock): the whole file for an append, so that the
// size it was found at is still its end when the bytes go out, and a
// record's bytes for a read-modify-write of that record. The locks are
// open-file-description locks: held by one open File, released when it is
// closed or its process ends however it ends, and two Files of one process
// exclude each other as two nodes do. Readers take none.
//
// Every operation returns 0 or the DOS error number of what went wrong:
// ENOENT 2, ENOTDIR 3, EMFILE/ENFILE 4, EACCES/EPERM/EISDIR 5, EBADF 6,
// EROFS 150, ENOSPC 101, EIO 100 on read and 101 on write; a lock not
// granted in time 33 "Lock violation", and a file system without locks 1
// "Invalid function" (what DOS answers a lock request without SHARE).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/dos_path.h"

namespace ks::platform {

enum class OpenMode {
  kRead,        // existing file, read only
  kReadWrite,   // existing file, read and write
  kCreate,      // created or emptied, read and write
  kOpenAlways,  // existing or created, read and write, contents kept
  // Files that callers' programs may have left in the work directory:
  kReadPlainFile,  // existing regular file, read only, never through a symbolic
                   // link; a link, fifo or device is error 5 (and no fifo blocks)
  kCreateNew,      // created, read and write; error 5 when the name exists,
                   // as a link (dangling or not) or anything else
};

// The DOS error number for an errno value, on a read or a write.
int DosErrorOf(int errno_value, bool writing);
// The DOS error for the native `path` that does not exist: POSIX says
// ENOENT both for a missing file and for a missing directory on the way to
// it; DOS tells them apart as 2 "File not found" and 3 "Path not found".
int MissingNameError(const std::string& path);

// DOS error 33: another node holds a lock on the bytes.
inline constexpr int kLockViolation = 33;
// How long a lock is waited for before it counts as not granted.
inline constexpr int kLockWaitMs = 10000;

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens `name` (a DOS or native name, see dos_path.h).
  int Open(const DriveMap& drives, std::string_view name, OpenMode mode);
  // The same with the last component exactly as written (ToNativeAsWritten):
  // files the door creates in its own work directory.
  int OpenAsWritten(const DriveMap& drives, std::string_view name, OpenMode mode);
  // Opens a native path.
  int OpenNative(const std::string& path, OpenMode mode);
  bool is_open() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  int Close();

  // Reads up to `length` bytes at `offset`; `*got` tells how many came.
  int ReadAt(uint64_t offset, void* buffer, size_t length, size_t* got);
  // Reads exactly `length` bytes at `offset`; fewer is error 100.
  int ReadExactly(uint64_t offset, void* buffer, size_t length);
  int WriteAt(uint64_t offset, const void* buffer, size_t length);
  // Writes `parts` one after the other from `offset`, in as few calls as
  // the system allows.
  int WriteAt(uint64_t offset, const std::vector<std::string_view>& parts);
  // Appends in one write through an O_APPEND descriptor; `*landed` is the
  // offset the bytes were written at.
  int Append(const void* buffer, size_t length, uint64_t* landed);
  // The same, but a write that fails or comes out short (a full disk) is
  // cut back to the offset where it began, so the file ends as it did
  // before; its error is returned (101 for a short one). For a caller that
  // holds the lock of the file's end: no other node's bytes can follow.
  int AppendOrCutBack(const void* buffer, size_t length, uint64_t* landed);
  int Size(uint64_t* size) const;
  // The size the file had when it was opened, for a caller that needs it
  // right after opening without asking again: the open of a file for
  // reading looks at it anyway; one opened for writing is asked at the
  // first call (0 when that fails).
  uint64_t size_when_opened() const;
  int Truncate(uint64_t size);
  // Waits until the file's bytes are on the disk (fsync), so that a file
  // renamed over another after it is whole even when the machine stops.
  int Sync();
  // Waits until every file written on the file system that holds this one
  // is on the disk (syncfs): one wait for many files written before.
  int SyncFileSystem();
  // Asks the file system to set aside the disk space of `length` bytes at
  // `offset` without changing the file's size, so that writing them later
  // costs less. Only a hint: false when the space was not set aside (the
  // file system cannot, or the disk is full), and a later write then
  // reports whatever is wrong. Space set aside past the end of the file is
  // given back by Truncate to the file's size.
  bool Reserve(uint64_t offset, uint64_t length);
  // The disk space the file takes, in bytes.
  int DiskSpace(uint64_t* bytes) const;
  // The number of names the open file has; 0 once it was deleted or another
  // file was renamed over it, when its name leads to another file.
  int LinkCount(uint64_t* links) const;

  // Takes the advisory write lock of `length` bytes at `offset` (length 0:
  // from `offset` on, however far the file grows); the file must be open
  // for writing. While another File holds a lock on any of those bytes it
  // waits, with short sleeps, up to `wait_ms`; then it gives up with 33.
  int Lock(uint64_t offset, uint64_t length, int wait_ms = kLockWaitMs);
  // Releases what Lock took of the same bytes.
  int Unlock(uint64_t offset, uint64_t length);

 private:
  // Not a DOS error: the name does not exist (ENOENT), for Open to look
  // it up another way.
  static constexpr int kNotThere = -1;
  // Opens `path` in `mode`; without `may_create`, never creates it.
  int OpenFlags(const std::string& path, OpenMode mode, bool may_create);
  int AppendOnce(const void* buffer, size_t length, uint64_t* landed, bool cut_back);

  int fd_ = -1;
  int append_fd_ = -1;  // opened on the first Append
  std::string path_;
  mutable uint64_t size_when_opened_ = 0;
  mutable bool size_known_ = false;
};

// A lock of a File held for the lifetime of the object (File::Lock); the
// File must outlive it.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Locks `length` bytes of `file` at `offset` (0: to the end, however far
  // the file grows), releasing what this object held before. Returns 0, 33
  // when not granted within `wait_ms`, or another DOS error.
  int Acquire(File& file, uint64_t offset = 0, uint64_t length = 0, int wait_ms = kLockWaitMs);
  // Releases the lock, if held; closing the file releases it too.
  void Release();
  bool held() const { return file_ != nullptr; }

 private:
  File* file_ = nullptr;
  uint64_t offset_ = 0;
  uint64_t length_ = 0;
};

// Whether any process holds a file open for writing, as the kernel tells
// it: a read lease is granted only on a file that nobody has open for
// writing. kUnknown where no lease can be asked for (a file system without
// leases, or a file of another owner) or the file cannot be opened.
enum class WriterState { kNone, kOpenForWriting, kUnknown };
WriterState FindWriter(const DriveMap& drives, std::string_view name);

// Whole-file helpers.
int ReadWholeFile(const DriveMap& drives, std::string_view name, std::string* contents);
int WriteWholeFile(const DriveMap& drives, std::string_view name, std::string_view contents);

}  // namespace ks::platform
