// tsxskin - runs one Skin command on a scene file with the reference host, exactly as the plug-in
// does in the host, and writes what came of it.
//
// Exit status: 0 skin made, 1 an error was reported, 2 conversion failure, 64 wrong usage,
// 65 unreadable scene, 73 an output file could not be written.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "ObjWriter.h"
#include "SceneFile.h"
#include "SkinReport.h"
#include "SkinRun.h"
#include "TsxSkinOptions.h"

namespace {

enum ExitStatus {
  SkinMade = 0,
  ErrorReported = 1,
  ConversionFailure = 2,
  WrongUsage = 64,
  BadScene = 65,
  CantWrite = 73
};

bool WriteFile(const std::string& path, const std::string& what, auto&& write) {
  std::ofstream out(path, std::ios::binary);
  if (out)
    write(out);
  if (!out || !out.flush()) {
    std::fprintf(stderr, "tsxskin: cannot write %s %s\n", what.c_str(), path.c_str());
    return false;
  }
  return true;
}

} // namespace

int main(int argc, char** argv) {
  std::string usageError;
  const auto line = tsxskin::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), usageError);
  if (!line) {
    std::fprintf(stderr, "tsxskin: %s\n%s", usageError.c_str(), tsxskin::Usage);
    return WrongUsage;
  }

  refhost::SceneSpec scene;
  try {
    scene = refhost::ReadSceneFile(line->scenePath);
  } catch (const refhost::SceneFileError& error) {
    std::fprintf(stderr, "tsxskin: %s\n", error.what());
    return BadScene;
  }

  const tsxskin::RunResult result = tsxskin::RunSkinCommand(scene, line->run, /*echo*/ true);

  bool written = true;
  if (line->objPath && result.SkinMade())
    written &= WriteFile(*line->objPath, "OBJ", [&](std::ostream& out) {
      refhost::WriteObj(out, refhost::ViewPolyhedron(result.skin));
    });
  if (line->reportPath)
    written &= WriteFile(*line->reportPath, "report",
                         [&](std::ostream& out) { out << tsxskin::MakeReport(result).dump(2) << '\n'; });
  if (!written)
    return CantWrite;

  if (result.conversionFailure)
    return ConversionFailure;
  return result.SkinMade() ? SkinMade : ErrorReported;
}
