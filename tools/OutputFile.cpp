// OutputFile.cpp - outputs through a temporary file and a rename.
#include "tools/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <streambuf>

namespace tsxskin {

namespace {

std::string SystemReason(int error) {
  return std::strerror(error);
}

// A stream buffer over a file descriptor that keeps the cause of the first failed write.
class FileBuffer : public std::streambuf {
public:
  explicit FileBuffer(int fd) : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

  // Writes what is buffered and closes the file; gives "" when all of it reached the file.
  std::string Close() {
    Drain();
    if (::close(fd_) != 0 && error_ == 0)
      error_ = errno;
    fd_ = -1;
    return error_ == 0 ? "" : SystemReason(error_);
  }

  ~FileBuffer() override {
    if (fd_ >= 0)
      ::close(fd_);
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
      const ssize_t written = ::write(fd_, next, size_t(pptr() - next));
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

// Fills the file at `path` (created or truncated) through a stream.
std::string FillFile(const std::string& path, const std::function<void(std::ostream&)>& write) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0)
    return SystemReason(errno);
  FileBuffer buffer(fd);
  std::ostream out(&buffer);
  write(out);
  out.flush();
  return buffer.Close();
}

bool IsOtherThanRegularFile(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

} // namespace

std::string WriteOutputFile(const std::string& path,
                            const std::function<std::string(const std::string&)>& write) {
  if (IsOtherThanRegularFile(path))
    return write(path);
  const std::filesystem::path target(path);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  // Hidden and marked as unfinished, in the same folder so that the rename cannot cross file systems.
  std::string temporary = (folder / ("." + target.filename().string() + ".partial-XXXXXX")).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0)
    return "cannot create a file in its folder: " + SystemReason(errno);
  // mkstemp makes the file private; an output gets the permissions of any new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  std::string failure;
  try {
    failure = write(temporary);
  } catch (const std::bad_alloc&) {
    failure = "out of memory";
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  if (failure.empty() && std::rename(temporary.c_str(), path.c_str()) != 0)
    failure = SystemReason(errno);
  if (!failure.empty())
    ::unlink(temporary.c_str());
  return failure;
}

std::string WriteOutputStream(const std::string& path, const std::function<void(std::ostream&)>& write) {
  return WriteOutputFile(path, [&](const std::string& file) { return FillFile(file, write); });
}

} // namespace tsxskin
