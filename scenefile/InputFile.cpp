// InputFile.cpp - reading with the system's reasons kept.
#include "scenefile/InputFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>

namespace scenefile {

InputFile::InputFile(const std::string& path) : file_(nullptr), path_(path) {
  std::error_code error;
  // Some systems open a folder as a file, which then fails on its first read with a less clear reason.
  if (std::filesystem::is_directory(path, error))
    throw InputFileError("is a folder, not a file");
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr)
    throw InputFileError(std::string("cannot be opened: ") + std::strerror(errno));
}

InputFile::~InputFile() {
  std::fclose(file_);
}

size_t InputFile::Read(char* buffer, size_t size) {
  errno = 0;
  const size_t read = std::fread(buffer, 1, size, file_);
  if (read < size && std::ferror(file_))
    throw InputFileError(std::string("cannot be read: ") + std::strerror(errno != 0 ? errno : EIO));
  return read;
}

std::string InputFile::ReadAll() {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path_, error);
  const std::string tooLarge =
      "is too large to read into memory" + (error ? std::string() : " (" + std::to_string(size) + " bytes)");
  std::string text;
  if (!error && size >= text.max_size())
    throw InputFileError(tooLarge);
  try {
    // A file of known size in one block (one byte more to see its end); a pipe or a growing file in steps.
    text.resize(error ? 65536 : size_t(size) + 1);
    size_t filled = 0;
    for (;;) {
      if (filled == text.size())
        text.resize(text.size() * 2);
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
