// ReaderRunCheck.cpp - one input file through tsxskin's own functions, in memory.
#include "tests/support/ReaderRunCheck.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <sstream>

#include <unistd.h>

#include "refhost/RefHost.h"
#include "scenefile/SceneFile.h"
#include "tools/AuditReport.h"
#include "tools/PictureScene.h"
#include "tools/SectionAudit.h"
#include "tools/SkinPicture.h"
#include "tools/SkinReport.h"
#include "tools/SkinRun.h"

namespace readerfuzz {

namespace {

// A refusal longer than this does not show "a short excerpt" of the offending text.
constexpr size_t LongestRefusal = 1024;

class Checker {
public:
  Checker(InputFormat format, ReaderReport& report, bool drawPicture)
      : format_(format), report_(report), drawPicture_(drawPicture) {}

  std::optional<refhost::SceneDescription> Read(std::string_view bytes) {
    try {
      if (format_ == InputFormat::SceneFile)
        return scenefile::ReadSceneText(bytes, InputName(format_));
      std::istringstream in{std::string(bytes)};
      return scenefile::ReadObjSections(in, InputName(format_), "fuzz");
    } catch (const scenefile::SceneFileError& error) {
      Refused(error.what());
    } catch (const scenefile::ObjSectionsError& error) {
      Refused(error.what());
    } catch (const std::exception& error) {
      Problem(std::string("the reader let out an exception of its own: ") + error.what());
    }
    return std::nullopt;
  }

  void AuditAndSkin(const refhost::SceneDescription& scene, bool applyAxesRotation) {
    const std::string option = applyAxesRotation ? " with the option" : "";
    const std::string name = InputName(format_);

    std::optional<tsxskin::SceneAudit> audit;
    try {
      audit = tsxskin::AuditScene(scene, applyAxesRotation);
    } catch (const std::exception& error) {
      Problem("the audit" + option + " threw: " + error.what());
      return;
    }
    CheckHost("the audit" + option, 0);
    Write("the audit's text" + option, [&] { return tsxskin::AuditText(*audit, name); });
    Write("the audit's JSON" + option, [&] { return tsxskin::AuditJson(*audit, name); });

    tsxskin::RunResult result;
    try {
      result = tsxskin::RunSkinCommand(scene, {applyAxesRotation, 0, false}, /*echo*/ false);
    } catch (const std::exception& error) {
      Problem("the command" + option + " threw: " + error.what());
      return;
    }
    CheckHost("the command" + option, result.outstandingBlocks);
    if (drawPicture_) // before anything loads the host anew: the picture reads the skin there
      DrawPicture(*audit, result, option);
    Write("the report" + option, [&] { return tsxskin::ReportJson(result); });
    if (result.SkinMade()) {
      ++report_.skinsMade;
      Write("the skin's OBJ" + option, [&] {
        std::ostringstream out;
        const refhost::PolyhedronView skin = refhost::ViewPolyhedron(result.skin);
        scenefile::WriteObj(out, skin.vertices, skin.faces);
        return out.str();
      });
    }
    CheckForetold(*audit, result, option);
  }

private:
  void DrawPicture(const tsxskin::SceneAudit& audit, const tsxskin::RunResult& result,
                   const std::string& option) {
    std::filesystem::path path;
    try {
      path = std::filesystem::temp_directory_path() /
             ("veldamo-reader-fuzz-" + std::to_string(getpid()) + ".png");
      const tsxskin::PictureOptions options;
      const tsxskin::PictureContent content =
          tsxskin::MakePictureContent(result, audit, InputName(format_), options);
      if (const std::string failure = tsxskin::WriteSkinPicture(content, options, path.string());
          !failure.empty())
        Problem("the picture" + option + " cannot be written: " + failure);
      else if (std::filesystem::file_size(path) == 0)
        Problem("the picture" + option + " is empty");
    } catch (const std::exception& error) {
      Problem("the picture" + option + " threw: " + error.what());
    }
    std::error_code ignored;
    if (!path.empty())
      std::filesystem::remove(path, ignored);
  }

  void Problem(const std::string& text) { report_.problems.push_back(text); }

  void Refused(const std::string& message) {
    report_.refused = true;
    report_.refusal = message;
    const std::string name = InputName(format_);
    if (message.rfind(name, 0) != 0)
      Problem("the refusal does not start with the file's name: " + message.substr(0, 200));
    if (message.size() <= name.size() + 2)
      Problem("the refusal says nothing: " + message);
    // A NUL byte would cut the message short (what() ends there), any other control byte could move the
    // terminal's cursor or clear it: quoted input shows them escaped.
    if (std::any_of(message.begin(), message.end(), [](char c) { return c == 0x7F || (c >= 0 && c < 0x20); }))
      Problem("the refusal holds a control byte: " + message.substr(0, 200));
    if (message.size() > LongestRefusal)
      Problem("the refusal is " + std::to_string(message.size()) + " bytes long: " + message.substr(0, 200));
  }

  // The reference host after the audit or the command: the blocks given back, no precondition broken.
  void CheckHost(const std::string& who, size_t reportedOutstanding) {
    const refhost::AllocationStats allocations = refhost::Allocations();
    if (allocations.outstandingBlocks != 0 || reportedOutstanding != 0)
      Problem(who + " left " + std::to_string(allocations.outstandingBlocks) + " blocks outstanding");
    for (const std::string& fault : refhost::Faults())
      Problem(who + " caused a host fault: " + fault);
  }

  template <typename Writer> void Write(const std::string& what, Writer&& write) {
    try {
      if (write().empty())
        Problem(what + " is empty");
    } catch (const std::exception& error) {
      Problem(what + " cannot be written: " + error.what());
    }
  }

  void CheckForetold(const tsxskin::SceneAudit& audit, const tsxskin::RunResult& result,
                     const std::string& option) {
    const tsxskin::AuditOutcome& foretold = audit.outcome;
    const std::string shown = result.messages.empty() ? "" : result.messages.front().text;
    if (foretold.code != result.lastErrorCode)
      Problem("the audit" + option + " foretold error " + std::to_string(foretold.code) +
              ", the command gave " + std::to_string(result.lastErrorCode));
    if (foretold.message != shown)
      Problem("the audit" + option + " foretold the message \"" + foretold.message +
              "\", the command showed \"" + shown + "\"");
    if (foretold.conversionFailure != result.conversionFailure)
      Problem("the audit" + option + " foretold the conversion failure \"" +
              foretold.conversionFailure.value_or("(none)") + "\", the command's was \"" +
              result.conversionFailure.value_or("(none)") + "\"");
    if (foretold.SkinMade() != result.SkinMade())
      Problem("the audit" + option +
              (foretold.SkinMade() ? " foretold a skin, none was made" : " foretold no skin, one was made"));
    if (audit.ringVertexCount != result.ringVertexCount)
      Problem("the audit" + option + " found rings of " + std::to_string(audit.ringVertexCount) +
              " vertices, the command " + std::to_string(result.ringVertexCount));
    if (result.SkinMade() && foretold.SkinMade() && audit.ringStartInSkin != result.ringStartInSkin)
      Problem("the audit" + option + " foretold other ring starts than the command laid down");
  }

  InputFormat format_;
  ReaderReport& report_;
  bool drawPicture_;
};

} // namespace

const char* InputName(InputFormat format) {
  return format == InputFormat::SceneFile ? "fuzz.json" : "fuzz.obj";
}

const char* FormatName(InputFormat format) {
  return format == InputFormat::SceneFile ? "scene-file" : "obj-sections";
}

std::optional<InputFormat> FormatNamed(std::string_view name) {
  for (InputFormat format : {InputFormat::SceneFile, InputFormat::ObjSections})
    if (name == FormatName(format))
      return format;
  return std::nullopt;
}

ReaderReport CheckReaderRun(InputFormat format, std::string_view bytes, bool drawPicture) {
  ReaderReport report;
  Checker checker(format, report, drawPicture);
  if (const std::optional<refhost::SceneDescription> scene = checker.Read(bytes)) {
    checker.AuditAndSkin(*scene, false);
    checker.AuditAndSkin(*scene, true);
  }
  // An empty host for whatever runs next.
  refhost::Reset();
  return report;
}

} // namespace readerfuzz
