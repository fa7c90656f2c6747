// tsxskin - runs one Skin command on a scene file (or on the sections of an OBJ file) with the
// reference host, exactly as the plug-in does in the host, and writes what came of it: the skin as
// OBJ, a JSON report, a picture, and an audit of what the command will do, made before it runs.
//
// Exit status: 0 skin made, 1 an error was reported, 2 conversion failure, 64 wrong usage,
// 65 unreadable scene or OBJ file, 70 an internal fault (out of memory included), 73 an output file could
// not be written.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "scenefile/SceneFile.h"
#include "tools/AuditReport.h"
#include "tools/PictureScene.h"
#include "tools/SectionAudit.h"
#include "tools/SkinPicture.h"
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
  InternalFault = 70,
  CantWrite = 73
};

// The outputs this run has not written yet: should it end without writing them (an unreadable scene, an
// internal fault), a file an earlier run left there is removed, so that it cannot pass for this run's.
std::vector<std::string> PendingOutputs;

void Done(const std::string& path) {
  std::erase(PendingOutputs, path);
}

// Removes a file an earlier run left at `path`, saying so; `why` tells why nothing is written there.
void RemoveEarlier(const std::string& path, const char* why) {
  Done(path);
  std::error_code error;
  // A path written directly (a pipe, a device, a descriptor such as /dev/stdout) holds no earlier file.
  if (scenefile::IsWrittenDirectly(path) || !std::filesystem::is_regular_file(path, error))
    return;
  const std::string shown = scenefile::Excerpt(path, 200);
  if (std::filesystem::remove(path, error))
    std::fprintf(stderr, "tsxskin: %s; removed the earlier file %s\n", why, shown.c_str());
  else
    std::fprintf(stderr, "tsxskin: %s, but the earlier file %s cannot be removed: %s\n", why, shown.c_str(),
                 error.message().c_str());
}

void RemovePending(const char* why) {
  for (const std::string& path : std::vector<std::string>(PendingOutputs))
    RemoveEarlier(path, why);
}

bool Written(const std::string& what, const std::string& path, const scenefile::WriteResult& result) {
  Done(path);
  if (result.Written())
    return true;
  // Out of memory is an internal fault, whichever output it struck.
  if (result.reason == "out of memory")
    throw std::bad_alloc();
  std::fprintf(stderr, "tsxskin: cannot write %s %s: %s\n", what.c_str(),
               scenefile::Excerpt(path, 200).c_str(), result.reason.c_str());
  return false;
}

bool WriteFile(const std::string& path, const std::string& what,
               const std::function<void(std::ostream&)>& write) {
  return Written(what, path, scenefile::WriteStreamWhole(path, write));
}

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int Run(int argc, char** argv) {
  std::string usageError;
  const auto line = tsxskin::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), usageError);
  if (!line) {
    const std::string& usage = tsxskin::Usage();
    std::fprintf(stderr, "tsxskin: %s\n%s\n(tsxskin --help tells every option's meaning)\n",
                 usageError.c_str(), usage.substr(0, usage.find("\n\n")).c_str());
    return WrongUsage;
  }
  if (line->help) {
    std::fputs(tsxskin::Usage().c_str(), stdout);
    return SkinMade;
  }
  // Refused before anything is read or written: the outputs would destroy the input or each other.
  if (const std::string clash = tsxskin::OutputClash(*line); !clash.empty()) {
    std::fprintf(stderr, "tsxskin: %s\n", clash.c_str());
    return WrongUsage;
  }
  for (const auto& output : tsxskin::OutputPaths(*line))
    PendingOutputs.push_back(output.second);

  const auto readStart = Clock::now();
  refhost::SceneDescription scene;
  try {
    scene = scenefile::IsObjPath(line->scenePath) ? scenefile::ReadObjSectionsFile(line->scenePath)
                                                  : scenefile::ReadSceneFile(line->scenePath);
  } catch (const scenefile::SceneFileError& error) {
    std::fprintf(stderr, "tsxskin: %s\n", error.what());
    RemovePending("the scene was not read");
    return BadScene;
  } catch (const scenefile::ObjSectionsError& error) {
    std::fprintf(stderr, "tsxskin: %s\n", error.what());
    RemovePending("the scene was not read");
    return BadScene;
  }
  // The picture's fonts are loaded here, on the main thread and before any output, so that a failure
  // there ends the run cleanly instead of in the middle of writing.
  if (line->pngPath)
    if (const std::string failure = tsxskin::PrepareSkinPicture(); !failure.empty()) {
      std::fprintf(stderr, "tsxskin: cannot draw the picture: %s\n", failure.c_str());
      RemovePending("the run ended before its outputs were written");
      return InternalFault;
    }

  const double readMs = MillisecondsSince(readStart);

  // The audit runs first and on its own: it tells what the command will do before anything is built.
  // The file's name goes into every output, which are all UTF-8.
  const std::string sceneName =
      scenefile::ShownName(std::filesystem::path(line->scenePath).filename().string());
  std::optional<tsxskin::SceneAudit> audit;
  if (line->audit || line->auditJsonPath || line->pngPath)
    audit = tsxskin::AuditScene(scene, line->run.applyAxesRotation);
  bool written = true;
  if (line->audit) {
    const std::string text = tsxskin::AuditText(*audit, sceneName);
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
      std::fprintf(stderr, "tsxskin: cannot write the audit to standard output: %s\n", std::strerror(errno));
      written = false;
    }
  }

  const auto skinStart = Clock::now();
  const tsxskin::RunResult result = tsxskin::RunSkinCommand(scene, line->run, /*echo*/ true);
  const double skinMs = MillisecondsSince(skinStart);

  const auto writeStart = Clock::now();
  if (line->pngPath) {
    const tsxskin::PictureContent content =
        tsxskin::MakePictureContent(result, *audit, sceneName, line->picture);
    written &= WriteFile(*line->pngPath, "PNG", [&](std::ostream& out) {
      // A failure of the stream is the file's, told by the writer; any other is the drawing's.
      if (const std::string failure = tsxskin::WriteSkinPicture(content, line->picture, out);
          !failure.empty() && out)
        throw scenefile::WriteFailure(failure);
    });
  }
  if (line->auditJsonPath)
    written &= WriteFile(*line->auditJsonPath, "audit",
                         [&](std::ostream& out) { out << tsxskin::AuditJson(*audit, sceneName) << '\n'; });
  if (line->objPath && result.SkinMade())
    written &= WriteFile(*line->objPath, "OBJ", [&](std::ostream& out) {
      const refhost::PolyhedronView skin = refhost::ViewPolyhedron(result.skin);
      scenefile::WriteObj(out, skin.vertices, skin.faces);
    });
  else if (line->objPath)
    RemoveEarlier(*line->objPath, "no skin was made");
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

} // namespace

int main(int argc, char** argv) {
  // Past a file size limit a write fails with EFBIG instead of killing the tool, so that the unfinished
  // output is removed.
  std::signal(SIGXFSZ, SIG_IGN);
  // A reader that has gone from a pipe (tsxskin ... --audit | head -1) makes a write fail with EPIPE, told
  // and ended with the status of an output that cannot be written, as every other failed write is.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("tsxskin: out of memory\n", stderr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tsxskin: internal fault: %s\n", error.what());
  } catch (...) {
    std::fputs("tsxskin: internal fault\n", stderr);
  }
  RemovePending("the run ended before writing it");
  return InternalFault;
}
