// ReaderFuzzTool.cpp - the readers' harnesses without libFuzzer, in any build:
//
//   reader_fuzz_tool replay FORMAT INPUT...   checks each input file (or every file of a folder) as the
//                                             harness of FORMAT (scene-file, obj-sections) does; exit
//                                             status 1 when a promise is broken
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/ReaderRunCheck.h"
#include "tests/support/ReplayInputs.h"

namespace {

constexpr const char* Usage = "usage: reader_fuzz_tool replay scene-file|obj-sections INPUT...\n";

int Replay(readerfuzz::InputFormat format, const std::vector<std::string>& arguments) {
  return fuzzreplay::ReplayInputs("reader_fuzz_tool", arguments, [format](const std::string& bytes) {
    const char* picture = std::getenv("VELDAMO_FUZZ_PICTURE"); // as the fuzzer: draw the picture too
    const readerfuzz::ReaderReport report =
        readerfuzz::CheckReaderRun(format, bytes, picture != nullptr && std::string(picture) == "1");
    return fuzzreplay::InputVerdict{report.refused
                                        ? "refused: " + report.refusal.substr(0, 120)
                                        : std::to_string(report.skinsMade) + " of 2 commands made a skin",
                                    report.problems};
  });
}

} // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() < 3 || arguments[0] != "replay" || !readerfuzz::FormatNamed(arguments[1])) {
    std::fputs(Usage, stderr);
    return 64;
  }
  return Replay(*readerfuzz::FormatNamed(arguments[1]), {arguments.begin() + 2, arguments.end()});
}
