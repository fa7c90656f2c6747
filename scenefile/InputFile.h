// InputFile.h - a file read for its content, with the cause of every failure in words.
#ifndef VELDAMO_SCENEFILE_INPUTFILE_H
#define VELDAMO_SCENEFILE_INPUTFILE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "scenefile/SceneFile.h"

namespace scenefile {

// Why a file cannot be read, such as "is a folder, not a file" or "cannot be read: Input/output error";
// the message does not name the file, the reader that catches it does. The system's error number rides
// along (FileError), EISDIR for a folder.
class InputFileError : public FileError {
public:
  using FileError::FileError;
};

// Reads at most MaxInputBytes (SceneFile.h): a larger file is refused when it is opened, and a pipe or a
// growing file once that much has been read, so that no input costs more memory than that bound allows.
class InputFile {
public:
  // Opens `path` for reading; throws InputFileError when it is a folder, cannot be opened or is larger
  // than MaxInputBytes.
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Fills up to `size` bytes of `buffer`, giving how many; 0 at the end of the file. Throws InputFileError,
  // also once more than MaxInputBytes have been read.
  size_t Read(char* buffer, size_t size);
  // The rest of the file; throws InputFileError when it cannot be read or does not fit in memory.
  std::string ReadAll();

private:
  std::FILE* file_;
  uint64_t read_ = 0; // bytes read so far
};

} // namespace scenefile

#endif
