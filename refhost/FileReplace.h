// FileReplace.h - writing a file so that a failure leaves no half-written file: the text goes to a file
// beside it first, which then takes the file's place.
#ifndef VELDAMO_REFHOST_FILEREPLACE_H
#define VELDAMO_REFHOST_FILEREPLACE_H

#include <functional>
#include <ostream>
#include <string>

namespace refhost {

// Calls `write` with a stream to PATH.partial and renames that over `path`. On any failure the partial
// file is removed, an existing file at `path` is left as it was, and std::runtime_error names `path`:
// "PATH: cannot be opened for writing", "PATH: cannot be written" or "PATH: cannot be written (REASON)".
void ReplaceFile(const std::string& path, const std::function<void(std::ostream&)>& write);

} // namespace refhost

#endif
