// OutputFile.h - tsxskin's outputs are written whole or not at all.
//
// An output goes to a temporary file in the target's folder and is renamed over the target once it is
// complete, so a write that fails midway (a full disk, a file size limit) leaves the target as it was and
// an existing file keeps its content until the new one is whole. A target that exists and is not a regular
// file (a pipe, /dev/stdout) cannot be replaced and is written directly.
#ifndef VELDAMO_OUTPUT_FILE_H
#define VELDAMO_OUTPUT_FILE_H

#include <functional>
#include <ostream>
#include <string>

namespace tsxskin {

// Calls `write` with the path of a file to fill, then puts that file at `path`. `write` gives "" when it
// wrote everything, else the reason. Gives "" when `path` holds the output, else the reason; on failure
// no temporary file is left behind.
std::string WriteOutputFile(const std::string& path,
                            const std::function<std::string(const std::string&)>& write);

// The same for a writer that fills a stream; a failed write's reason is the system's (such as "File too
// large").
std::string WriteOutputStream(const std::string& path, const std::function<void(std::ostream&)>& write);

} // namespace tsxskin

#endif
