// tsxskin - runs one Skin command on a scene file (or on the sections of an OBJ file) with the
// reference host, exactly as the plug-in does in the host, and writes what came of it: the skin as
// OBJ, a JSON report, a picture, and an audit of what the command will do, made before it runs.
//
// Exit status: 0 skin made, 1 an error was reported, 2 conversion failure, 64 wrong usage,
// 65 unreadable scene or OBJ file, 73 an output file could not be written.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "refhost/ObjSections.h"
#include "refhost/ObjWriter.h"
#include "refhost/SceneFile.h"
#include "tools/AuditReport.h"
#include "tools/PictureScene.h"
#include "tools/SectionAudit.h"
#include "tools/SkinReport.h"
#include "tools/SkinRun.h"
#include "tools/TsxSkinOptions.h"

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

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
  std::string usageError;
  const auto line = tsxskin::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), usageError);
  if (!line) {
    std::fprintf(stderr, "tsxskin: %s\n%s", usageError.c_str(), tsxskin::Usage);
    return WrongUsage;
  }
  if (line->help) {
    std::fputs(tsxskin::Usage, stdout);
    return SkinMade;
  }

  const auto readStart = Clock::now();
  refhost::SceneDescription scene;
  try {
    scene = refhost::IsObjPath(line->scenePath) ? refhost::ReadObjSectionsFile(line->scenePath)
                                                : refhost::ReadSceneFile(line->scenePath);
  } catch (const refhost::SceneFileError& error) {
    std::fprintf(stderr, "tsxskin: %s\n", error.what());
    return BadScene;
  } catch (const refhost::ObjSectionsError& error) {
    std::fprintf(stderr, "tsxskin: %s\n", error.what());
    return BadScene;
  }

  const double readMs = MillisecondsSince(readStart);

  // The audit runs first and on its own: it tells what the command will do before anything is built.
  const std::string sceneName = std::filesystem::path(line->scenePath).filename().string();
  std::optional<tsxskin::SceneAudit> audit;
  if (line->audit || line->auditJsonPath || line->pngPath)
    audit = tsxskin::AuditScene(scene, line->run.applyAxesRotation);
  if (line->audit)
    std::fputs(tsxskin::AuditText(*audit, sceneName).c_str(), stdout);

  const auto skinStart = Clock::now();
  const tsxskin::RunResult result = tsxskin::RunSkinCommand(scene, line->run, /*echo*/ true);
  const double skinMs = MillisecondsSince(skinStart);

  const auto writeStart = Clock::now();
  bool written = true;
  if (line->pngPath) {
    const std::string failure = tsxskin::WriteSkinPicture(
        tsxskin::MakePictureContent(result, *audit, sceneName), line->picture, *line->pngPath);
    if (!failure.empty()) {
      std::fprintf(stderr, "tsxskin: cannot write PNG %s: %s\n", line->pngPath->c_str(), failure.c_str());
      written = false;
    }
  }
  if (line->auditJsonPath)
    written &= WriteFile(*line->auditJsonPath, "audit",
                         [&](std::ostream& out) { out << tsxskin::AuditJson(*audit, sceneName) << '\n'; });
  if (line->objPath && result.SkinMade())
    written &= WriteFile(*line->objPath, "OBJ", [&](std::ostream& out) {
      refhost::WriteObj(out, refhost::ViewPolyhedron(result.skin));
    });
  if (line->reportPath)
    written &= WriteFile(*line->reportPath, "report",
                         [&](std::ostream& out) { out << tsxskin::ReportJson(result) << '\n'; });
  if (line->timings)
    std::fprintf(stderr, "read: %.1f ms, skin: %.1f ms, write: %.1f ms\n", readMs, skinMs,
                 MillisecondsSince(writeStart));
  if (!written)
    return CantWrite;

  if (result.conversionFailure)
    return ConversionFailure;
  return result.SkinMade() ? SkinMade : ErrorReported;
}
