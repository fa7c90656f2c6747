// OutputFile.cpp - outputs through a temporary file, a flush to the disk and a rename.
#include "scenefile/SceneFile.h"
#include "scenefile/WidePath.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <streambuf>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace scenefile {

namespace {

// A write the system refused, in its words and with its number.
WriteResult SystemReason(int error) {
  return {std::strerror(error), error};
}

// The few file calls that differ between the systems; paths are UTF-8 on both.
#ifdef _WIN32
int OpenNew(const std::string& path, int mode) {
  return ::_wopen(WidePath(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, mode);
}
int OpenForWriting(const std::string& path) {
  return ::_wopen(WidePath(path).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, 0666);
}
long WriteSome(int fd, const char* data, size_t size) {
  return ::_write(fd, data, unsigned(size > (1u << 30) ? (1u << 30) : size));
}
int CloseFile(int fd) {
  return ::_close(fd);
}
int FlushToDisk(int fd) {
  return ::_commit(fd);
}
int RemoveFile(const std::string& path) {
  return ::_wunlink(WidePath(path).c_str());
}
bool StatusOf(const std::string& path, unsigned& mode) {
  struct _stat64 status;
  if (::_wstat64(WidePath(path).c_str(), &status) != 0)
    return false;
  mode = status.st_mode;
  return true;
}
bool IsRegular(unsigned mode) {
  return (mode & _S_IFMT) == _S_IFREG;
}
bool IsFolder(unsigned mode) {
  return (mode & _S_IFMT) == _S_IFDIR;
}
int MoveOver(const std::string& from, const std::string& to) {
  if (MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return 0;
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return -1;
}
// MoveFileEx with MOVEFILE_WRITE_THROUGH has flushed the rename itself.
void FlushFolder(const std::string&) {}
// Windows has no paths that name a descriptor.
int DescriptorNamed(const std::string&) {
  return -1;
}
int DuplicateDescriptor(int fd) {
  return ::_dup(fd);
}
int OpenDirectly(const std::string& path) {
  return OpenForWriting(path);
}
#else
int OpenNew(const std::string& path, int mode) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}
int OpenForWriting(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}
// A write to a pipe or a socket whose reader has gone raises SIGPIPE, which would end the whole program
// (one that uses the library among them): the signal is held back on this thread for the write, and the
// one the write raised is taken back, so that the write fails with EPIPE instead. One that was pending
// before (the program's own) is left pending.
long WriteSome(int fd, const char* data, size_t size) {
  sigset_t pipeSignal;
  sigset_t before;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
  sigset_t pending;
  const bool pendingBefore = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
  const long written = long(::write(fd, data, size));
  const int error = errno;
  if (written < 0 && error == EPIPE && !pendingBefore) {
    const timespec noWait{0, 0};
    while (::sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return written;
}
int CloseFile(int fd) {
  return ::close(fd);
}
int FlushToDisk(int fd) {
  // A pipe or a terminal cannot be flushed to a disk, and need not be.
  return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS ? 0 : -1;
}
int RemoveFile(const std::string& path) {
  return ::unlink(path.c_str());
}
bool StatusOf(const std::string& path, unsigned& mode) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0)
    return false;
  mode = status.st_mode;
  return true;
}
bool IsRegular(unsigned mode) {
  return S_ISREG(mode);
}
bool IsFolder(unsigned mode) {
  return S_ISDIR(mode);
}
int MoveOver(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str());
}
// Makes the rename itself last: it is an entry of the folder.
void FlushFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// The descriptor a path of this process's own names, as /dev/stdout, /dev/fd/N, /proc/self/fd/N and
// /proc/PID/fd/N do (through any links to them); -1 for any other path. Such a path names an open
// descriptor, not a file in a folder: what it reaches may be a pipe, a socket or a file opened for
// appending, and only the descriptor itself writes to each of them as the one who opened it meant.
int NumberAfter(const std::string& path, const std::string& prefix) {
  if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0 ||
      path.size() - prefix.size() > 9)
    return -1;
  int number = 0;
  for (size_t i = prefix.size(); i < path.size(); ++i) {
    if (path[i] < '0' || path[i] > '9')
      return -1;
    number = number * 10 + (path[i] - '0');
  }
  return number;
}

int DescriptorOfName(const std::filesystem::path& name) {
  const std::string path = name.lexically_normal().string();
  if (path == "/dev/stdin")
    return 0;
  if (path == "/dev/stdout")
    return 1;
  if (path == "/dev/stderr")
    return 2;
  const std::string ownProcess = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (const std::string& prefix : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                    std::string("/proc/thread-self/fd/"), ownProcess})
    if (const int fd = NumberAfter(path, prefix); fd >= 0)
      return fd;
  return -1;
}

int DescriptorNamed(const std::string& path) {
  std::error_code failed;
  std::filesystem::path hop = std::filesystem::absolute(path, failed);
  if (failed)
    return -1;
  for (int hops = 0; hops < 40; ++hops) {
    if (const int fd = DescriptorOfName(hop); fd >= 0)
      return fd;
    if (!std::filesystem::is_symlink(hop, failed))
      return -1;
    const std::filesystem::path next = std::filesystem::read_symlink(hop, failed);
    if (failed)
      return -1;
    hop = next.is_absolute() ? next : hop.parent_path() / next;
  }
  return -1;
}

int DuplicateDescriptor(int fd) {
  return ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
}

// Opens a pipe, a device or a terminal for writing as it stands, or connects to a socket.
int OpenDirectly(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode))
    return ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}
#endif

// The temporary being written, removed should SIGINT or SIGTERM end the process meanwhile: a stopped
// run leaves no hidden file of many megabytes behind. The handler may only touch what it can touch at
// any instant, so the path lives in a static buffer that is marked in use once complete, and the
// handler unlinks it, puts the signal's default back and raises it again. One temporary at a time is
// guarded (a second writer on another thread is not); a program's own handlers are left alone.
#ifndef _WIN32
char GuardedPath[4096];
volatile sig_atomic_t GuardedInUse = 0;
std::atomic<bool> GuardTaken{false};

extern "C" void RemoveTemporaryAndRaise(int signal) {
  if (GuardedInUse)
    ::unlink(GuardedPath);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void InstallSignalHandlers() {
  static const bool installed = [] {
    for (int signal : {SIGINT, SIGTERM}) {
      struct sigaction current {};
      if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
          (current.sa_flags & SA_SIGINFO) != 0)
        continue;
      struct sigaction handler {};
      handler.sa_handler = &RemoveTemporaryAndRaise;
      sigemptyset(&handler.sa_mask);
      ::sigaction(signal, &handler, nullptr);
    }
    return true;
  }();
  (void)installed;
}

// Blocks SIGINT and SIGTERM for its life, so that a temporary is created and guarded in one step.
class SignalsHeld {
public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

private:
  sigset_t before_;
};

// Guards `path` until Release; false when another temporary is guarded already or the path is too long.
bool Guard(const std::string& path) {
  if (path.size() >= sizeof GuardedPath || GuardTaken.exchange(true))
    return false;
  std::memcpy(GuardedPath, path.c_str(), path.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  GuardedInUse = 1;
  return true;
}

void Release() {
  GuardedInUse = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  GuardTaken.store(false);
}
#endif

// A stream buffer over a file descriptor that keeps the cause of the first failed write.
class FileBuffer : public std::streambuf {
public:
  explicit FileBuffer(int fd) : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

  // Writes what is buffered, flushes it to the disk and closes the file; gives no reason when all of it
  // reached the file.
  WriteResult Close() {
    if (Drain() && FlushToDisk(fd_) != 0)
      error_ = errno;
    if (CloseFile(fd_) != 0 && error_ == 0)
      error_ = errno;
    fd_ = -1;
    return error_ == 0 ? WriteResult{} : SystemReason(error_);
  }

  ~FileBuffer() override {
    if (fd_ >= 0)
      CloseFile(fd_);
  }

protected:
  int_type overflow(int_type c) override {
    if (!Drain())
      return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  int sync() override { return Drain() ? 0 : -1; }

private:
  bool Drain() {
    const char* next = pbase();
    while (error_ == 0 && next < pptr()) {
      const long written = WriteSome(fd_, next, size_t(pptr() - next));
      if (written < 0 && errno == EINTR)
        continue;
      if (written <= 0)
        error_ = written < 0 ? errno : EIO;
      else
        next += written;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
  }

  int fd_;
  int error_ = 0;
  std::array<char, 1 << 16> buffer_;
};

// Fills the open file `fd` through a stream and closes it.
WriteResult FillDescriptor(int fd, const std::function<void(std::ostream&)>& write) {
  FileBuffer buffer(fd);
  std::ostream out(&buffer);
  write(out);
  out.flush();
  return buffer.Close();
}

// Fills the file at `path` (created or truncated) through a stream.
WriteResult FillFile(const std::string& path, const std::function<void(std::ostream&)>& write) {
  const int fd = OpenForWriting(path);
  if (fd < 0)
    return SystemReason(errno);
  return FillDescriptor(fd, write);
}

// What a write to `path` reaches: an open descriptor of this process, a file that is no regular file
// and no folder (a pipe, a device, a terminal, a socket), or a file to replace whole (or to create).
struct Target {
  int descriptor = -1;
  bool direct = false;
};

Target TargetOf(const std::string& path) {
  Target target;
  target.descriptor = DescriptorNamed(path);
  unsigned mode = 0;
  // The system follows every link here, those under /proc included.
  target.direct = target.descriptor >= 0 || (StatusOf(path, mode) && !IsRegular(mode) && !IsFolder(mode));
  return target;
}

// Runs a writer, turning its own WriteFailure and the lack of memory into a reason.
WriteResult Reasoned(const std::function<WriteResult()>& write) {
  try {
    return write();
  } catch (const WriteFailure& failure) {
    return {failure.what()};
  } catch (const std::bad_alloc&) {
    return {"out of memory"};
  }
}

// The file a path finally names: a symbolic link is written through to its target, as editors do, so
// that the link stays a link. A dangling link names the file it would create; a circle of links, none ("").
std::string FinalTarget(const std::string& path) {
#ifdef _WIN32
  return path;
#else
  std::error_code failed;
  std::filesystem::path target(path);
  int hops = 0;
  for (; hops < 40 && std::filesystem::is_symlink(target, failed); ++hops) {
    const std::filesystem::path next = std::filesystem::read_symlink(target, failed);
    if (failed)
      break;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  // Links that lead round in a circle (or on for longer than the system follows) name no file: "" then,
  // so that the writer refuses instead of putting a file in place of a link.
  if (hops == 40 && std::filesystem::is_symlink(target, failed))
    return "";
  return target.string();
#endif
}

// The folder part and the name part of a UTF-8 path, split by hand: on Windows std::filesystem would
// take the bytes in the ANSI code page.
size_t NameStart(const std::string& path) {
#ifdef _WIN32
  const size_t separator = path.find_last_of("/\\");
#else
  const size_t separator = path.find_last_of('/');
#endif
  return separator == std::string::npos ? 0 : separator + 1;
}

// A name beside `path` that no other writer in this process or another one picks at the same time.
std::string TemporaryBeside(const std::string& path) {
  static std::atomic<unsigned> counter{0};
#ifdef _WIN32
  const unsigned long process = GetCurrentProcessId();
#else
  const unsigned long process = static_cast<unsigned long>(::getpid());
#endif
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".partial-%lu-%u", process, counter.fetch_add(1));
  // Hidden and marked as unfinished, in the same folder so that the rename cannot cross file systems.
  const size_t nameStart = NameStart(path);
  return path.substr(0, nameStart) + "." + path.substr(nameStart) + suffix;
}

} // namespace

bool IsWrittenDirectly(const std::string& path) {
  return TargetOf(path).direct;
}

WriteResult WriteFileWhole(const std::string& path,
                           const std::function<WriteResult(const std::string&)>& write) {
  if (TargetOf(path).direct)
    return Reasoned([&] { return write(path); });
  const std::string finalPath = FinalTarget(path);
  if (finalPath.empty())
    return SystemReason(ELOOP);
  unsigned existingMode = 0;
  const bool exists = StatusOf(finalPath, existingMode);
  // A replaced file keeps its permissions; a new one gets those of any new file (the umask applies).
  const int mode = exists ? int(existingMode & 0777) : 0666;
  std::string temporary;
  int fd = -1;
  bool guarded = false;
  {
#ifndef _WIN32
    InstallSignalHandlers();
    const SignalsHeld held;
#endif
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      temporary = TemporaryBeside(finalPath);
      fd = OpenNew(temporary, mode);
      if (fd < 0 && errno != EEXIST)
        break;
    }
    if (fd < 0) {
      const int error = errno;
      return {"cannot create a file in its folder: " + SystemReason(error).reason, error};
    }
#ifndef _WIN32
    guarded = Guard(temporary);
#endif
  }
  const auto unguard = [&] {
#ifndef _WIN32
    if (guarded)
      Release();
#endif
    guarded = false;
  };
  CloseFile(fd);
#ifndef _WIN32
  // The umask narrows what open grants; a replaced file's own mode is kept whole.
  if (exists)
    ::chmod(temporary.c_str(), mode_t(mode));
#endif
  WriteResult failure;
  try {
    failure = Reasoned([&] { return write(temporary); });
  } catch (...) {
    RemoveFile(temporary);
    unguard();
    throw;
  }
  if (failure.Written() && MoveOver(temporary, finalPath) != 0)
    failure = SystemReason(errno);
  if (!failure.Written())
    RemoveFile(temporary);
  unguard();
  if (!failure.Written())
    return failure;
  const size_t nameStart = NameStart(finalPath);
  FlushFolder(nameStart == 0 ? std::string(".") : finalPath.substr(0, nameStart));
  return failure;
}

WriteResult WriteStreamWhole(const std::string& path, const std::function<void(std::ostream&)>& write) {
  const Target target = TargetOf(path);
  if (target.descriptor >= 0) {
    // A copy of the descriptor is written and closed; the process's own stays open.
    const int fd = DuplicateDescriptor(target.descriptor);
    if (fd < 0)
      return SystemReason(errno);
    return Reasoned([&] { return FillDescriptor(fd, write); });
  }
  if (target.direct) {
    const int fd = OpenDirectly(path);
    if (fd < 0)
      return SystemReason(errno);
    return Reasoned([&] { return FillDescriptor(fd, write); });
  }
  return WriteFileWhole(path, [&](const std::string& file) { return FillFile(file, write); });
}

} // namespace scenefile
