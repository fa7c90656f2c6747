/*
 * Writes a file by way of a partial file beside it: the caller's function fills that, closing it
 * shows whether the data went out, and only then does a rename put it over the target.
 */
#include "refhost/FileReplace.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace refhost {

void ReplaceFile(const std::string& path, const std::function<void(std::ostream&)>& write) {
  const std::string partial = path + ".partial";
  const auto fail = [&](const std::string& problem) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    throw std::runtime_error(path + ": " + problem);
  };
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    if (!file) {
      throw std::runtime_error(path + ": cannot be opened for writing");
    }
    try {
      write(file);
    } catch (...) {
      // Closed before the removal, since Windows does not normally delete a file that is still
      // open.
      file.close();
      std::error_code ignored;
      std::filesystem::remove(partial, ignored);
      throw;
    }
    // Closing flushes what is still buffered, so a full disk may show only in the state tested
    // after it.
    file.close();
    if (!file) {
      fail("cannot be written");
    }
  }
  std::error_code failed;
  std::filesystem::rename(partial, path, failed);
  if (failed) {
    fail("cannot be written (" + failed.message() + ")");
  }
}

} // namespace refhost
