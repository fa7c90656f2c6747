// InputFile.cpp - reading with the system's reasons kept.
#include "scenefile/InputFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "scenefile/SceneFile.h"
#include "scenefile/WidePath.h"

namespace scenefile {

namespace {

// The few file calls that differ between the systems; paths are UTF-8 on both.
#ifdef _WIN32
bool IsFolder(const std::string& path) {
  struct _stat64 status;
  return ::_wstat64(WidePath(path).c_str(), &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFDIR;
}
std::FILE* OpenForReading(const std::string& path) {
  return ::_wfopen(WidePath(path).c_str(), L"rb");
}
// The size of an open regular file, -1 for anything else (a pipe, a device).
long long SizeOf(std::FILE* file) {
  struct _stat64 status;
  return ::_fstat64(::_fileno(file), &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG
             ? static_cast<long long>(status.st_size)
             : -1;
}
#else
bool IsFolder(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}
std::FILE* OpenForReading(const std::string& path) {
  return std::fopen(path.c_str(), "rb");
}
long long SizeOf(std::FILE* file) {
  struct stat status;
  return ::fstat(::fileno(file), &status) == 0 && S_ISREG(status.st_mode)
             ? static_cast<long long>(status.st_size)
             : -1;
}
#endif

InputFileError TooLarge(uintmax_t size, bool atLeast) {
  return InputFileError("is too large: " + std::string(atLeast ? "more than " : "") + std::to_string(size) +
                        " bytes, where a scene or OBJ file holds at most " + std::to_string(MaxInputBytes) +
                        " (256 MiB)");
}

} // namespace

InputFile::InputFile(const std::string& path) : file_(nullptr) {
  // Some systems open a folder as a file, which then fails on its first read with a less clear reason.
  if (IsFolder(path))
    throw InputFileError("is a folder, not a file", EISDIR);
  file_ = OpenForReading(path);
  if (file_ == nullptr) {
    const int error = errno;
    throw InputFileError(std::string("cannot be opened: ") + std::strerror(error), error);
  }
  // Refused before a byte is read: a sparse file of gigabytes takes no memory.
  if (const long long size = SizeOf(file_);
      size >= 0 && static_cast<unsigned long long>(size) > MaxInputBytes) {
    std::fclose(file_);
    throw TooLarge(static_cast<uintmax_t>(size), false);
  }
}

InputFile::~InputFile() {
  std::fclose(file_);
}

size_t InputFile::Read(char* buffer, size_t size) {
  errno = 0;
  const size_t read = std::fread(buffer, 1, size, file_);
  if (read < size && std::ferror(file_)) {
    const int error = errno != 0 ? errno : EIO;
    throw InputFileError(std::string("cannot be read: ") + std::strerror(error), error);
  }
  read_ += read;
  if (read_ > MaxInputBytes)
    throw TooLarge(MaxInputBytes, true); // a pipe or a file that grew while it was read
  return read;
}

std::string InputFile::ReadAll() {
  const long long size = SizeOf(file_);
  const bool known = size >= 0;
  const std::string tooLarge =
      "is too large to read into memory" + (known ? " (" + std::to_string(size) + " bytes)" : std::string());
  std::string text;
  if (known && static_cast<unsigned long long>(size) >= text.max_size())
    throw InputFileError(tooLarge);
  if (known && static_cast<unsigned long long>(size) > MaxInputBytes)
    throw TooLarge(static_cast<uintmax_t>(size), false);
  try {
    // A file of known size in one block (one byte more to see its end); a pipe or a growing file in steps.
    text.resize(known ? size_t(size) + 1 : 65536);
    size_t filled = 0;
    for (;;) {
      if (filled == text.size()) // one byte beyond the bound is enough to see that a pipe passes it
        text.resize(std::min<size_t>(text.size() * 2, size_t(MaxInputBytes) + 1));
      const size_t read = Read(text.data() + filled, text.size() - filled);
      if (read == 0)
        break;
      filled += read;
    }
    text.resize(filled);
  } catch (const std::bad_alloc&) {
    throw InputFileError(tooLarge);
  } catch (const std::length_error&) {
    throw InputFileError(tooLarge);
  }
  return text;
}

} // namespace scenefile
