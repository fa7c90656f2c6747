// ReaderRunCheck.cpp - one input file through tsxskin's own functions, in memory.
#include "tests/support/ReaderRunCheck.h"

#include <algorithm>
#include <cstring>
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

// Takes one input through its checks and gathers what goes wrong in the caller's report, which
// must outlive the checker. A finding does not end the run, so one input can list several. Read
// comes first, as the other public methods need the scene it returns.
class Checker {
public:
  Checker(InputFormat format, ReaderReport& report, bool drawPicture)
      : format_(format), report_(report), drawPicture_(drawPicture) {}

  // Gives the scene, or nothing once the refusal or the stray exception is recorded. Handlers are
  // tried in order, so the two refusal types must stay above std::exception, which would otherwise
  // catch those derived from it and report a proper refusal as a problem.
  std::optional<refhost::SceneDescription> Read(std::string_view bytes) {
    try {
      if (format_ == InputFormat::SceneFile)
        return scenefile::ReadSceneText(bytes, InputName(format_));
      // The copy is made with the length of the view, so NUL bytes in the input reach the reader.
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

  // Audits the scene, runs the command on the same scene with the same option, and compares the
  // two at the end. If either throws, the rest is left out, as there is nothing to compare; the
  // caller's run with the other option still takes place.
  void AuditAndSkin(const refhost::SceneDescription& scene, bool applyAxesRotation) {
    const std::string option = applyAxesRotation ? " with the option" : "";
    const std::string name = InputName(format_);

    // Declared outside the try block because the checks further down need the audit.
    std::optional<tsxskin::SceneAudit> audit;
    try {
      audit = tsxskin::AuditScene(scene, applyAxesRotation);
    } catch (const std::exception& error) {
      Problem("the audit" + option + " threw: " + error.what());
      return;
    }
    // The audit hands back no block count of its own, so 0 is passed and the host's count alone
    // decides.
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
    // Counts once per option, so one input adds at most 2.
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

  // Written as a scene file, the scene reads back the same, bit for bit; each OBJ section, written as
  // OBJ with its name, opens again as the same section.
  void RoundTrip(const refhost::SceneDescription& scene) {
    // Works in memory on the scene as read, before any audit or command has run.
    std::ostringstream out;
    scenefile::WriteScene(out, scene);
    try {
      // The scene that was read is the expected side, so a message names first what came back and
      // then what it should have been.
      if (const std::string difference = Difference(scenefile::ReadSceneText(out.str(), "saved.json"), scene);
          !difference.empty())
        Problem("the scene file written from it reads back otherwise: " + difference);
    } catch (const std::exception& error) {
      Problem(std::string("the scene file written from it is refused: ") + error.what());
    }
    if (format_ != InputFormat::ObjSections)
      return;
    // Starts at 1 because node 0 is the parent the sections hang from, not a section.
    for (size_t i = 1; i < scene.nodes.size(); ++i) {
      const refhost::NodeDescription& section = scene.nodes[i];
      std::ostringstream obj;
      scenefile::WriteObj(obj, section.vertices, section.faces, section.name);
      try {
        std::istringstream in(obj.str());
        const refhost::SceneDescription again = scenefile::ReadObjSections(in, "section.obj", "section");
        refhost::SceneDescription alone;
        // Builds the scene expected from a file with this one section. Node 0 is taken from the
        // result itself, so the comparison is about the section, its parent and the selection. If
        // the result has no nodes, at() throws and the handler below records it.
        alone.nodes = {again.nodes.at(0), section};
        // In the one-section scene the parent is node 0, whatever index it had in the full scene.
        alone.nodes[1].parent = 0;
        alone.selection = 0;
        // Two nodes mean the parent and one section; with another number, the fixed text stands in
        // for the comparison.
        if (const std::string difference =
                again.nodes.size() == 2 ? Difference(again, alone) : "not one section";
            !difference.empty())
          Problem("section " + std::to_string(i) + " written as OBJ opens otherwise: " + difference);
      } catch (const std::exception& error) {
        Problem("section " + std::to_string(i) + " written as OBJ is refused: " + error.what());
      }
    }
  }

private:
  // What differs between two scenes, bit for bit; "" when nothing does.
  static std::string Difference(const refhost::SceneDescription& got, const refhost::SceneDescription& want) {
    // Stops at the first difference. The equal node count checked here keeps the index of the loop
    // below within both scenes.
    if (got.nodes.size() != want.nodes.size())
      return std::to_string(got.nodes.size()) + " nodes, not " + std::to_string(want.nodes.size());
    if (got.selection != want.selection)
      return "the selection is node " + std::to_string(got.selection) + ", not " +
             std::to_string(want.selection);
    // Compares the raw bytes of the whole object, so 0 and -0 differ while equal NaN bits match.
    // It suits plain float data; strings and vectors hold pointers and are compared on their own.
    const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (size_t i = 0; i < got.nodes.size(); ++i) {
      const refhost::NodeDescription &a = got.nodes[i], &b = want.nodes[i];
      const std::string node = "node " + std::to_string(i) + "'s ";
      if (a.name != b.name)
        return node + "name";
      if (a.kind != b.kind || a.otherType != b.otherType || a.parent != b.parent)
        return node + "type or place";
      if (!same(a.axes.position, b.axes.position) || !same(a.axes.orientation, b.axes.orientation))
        return node + "axes";
      if (!same(a.transform, b.transform))
        return node + "transform";
      // The sizes come first, since the byte count is taken from one side and used for both. Empty
      // vectors skip memcmp, as their data() may be null and memcmp must not be given a null
      // pointer.
      if (a.vertices.size() != b.vertices.size() ||
          (!a.vertices.empty() &&
           std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(Vector3f)) != 0))
        return node + "vertices";
      if (a.faces != b.faces)
        return node + "faces";
    }
    return "";
  }

  void DrawPicture(const tsxskin::SceneAudit& audit, const tsxskin::RunResult& result,
                   const std::string& option) {
    // Lives outside the try block so that the file is removed even when drawing throws halfway.
    std::filesystem::path path;
    try {
      // The process id keeps checks running in parallel processes from writing to the same file.
      path = std::filesystem::temp_directory_path() /
             ("veldamo-reader-fuzz-" + std::to_string(getpid()) + ".png");
      const tsxskin::PictureOptions options;
      const tsxskin::PictureContent content =
          tsxskin::MakePictureContent(result, audit, InputName(format_), options);
      // An empty string means the picture was written; the file's size is then looked at, as an
      // empty file would be no picture.
      if (const std::string failure = tsxskin::WriteSkinPicture(content, options, path.string());
          !failure.empty())
        Problem("the picture" + option + " cannot be written: " + failure);
      else if (std::filesystem::file_size(path) == 0)
        Problem("the picture" + option + " is empty");
    } catch (const std::exception& error) {
      Problem("the picture" + option + " threw: " + error.what());
    }
    // With an error code, remove reports a failure there instead of throwing, and a file that was
    // never created is no error. The path is still empty if the temporary folder could not be
    // found.
    std::error_code ignored;
    if (!path.empty())
      std::filesystem::remove(path, ignored);
  }

  void Problem(const std::string& text) { report_.problems.push_back(text); }

  // Records the refusal, then tests its wording; each test stands alone, so one message can yield
  // several problems. Bytes of 0x80 and above, as in UTF-8 text, pass the control-byte test
  // whether char is signed or not. The excerpts of 200 bytes keep an overlong message from
  // flooding the report.
  void Refused(const std::string& message) {
    report_.refused = true;
    report_.refusal = message;
    const std::string name = InputName(format_);
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    if (message.rfind(name, 0) != 0)
      Problem("the refusal does not start with the file's name: " + message.substr(0, 200));
    // Allows two bytes for a separator such as ": " after the name. For "fuzz.json", with nine
    // characters, a message of 11 bytes or fewer has no text of its own.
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
    // Either count is enough for a problem: the one the host keeps or the one the caller was
    // given.
    if (allocations.outstandingBlocks != 0 || reportedOutstanding != 0)
      Problem(who + " left " + std::to_string(allocations.outstandingBlocks) + " blocks outstanding");
    for (const std::string& fault : refhost::Faults())
      Problem(who + " caused a host fault: " + fault);
  }

  // Takes the writing as a callable so that it runs inside this try block. Passing the finished
  // text would let an exception escape before Write began.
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
    // Compares field by field without stopping, so one wrong forecast can show up as several
    // problems.
    const tsxskin::AuditOutcome& foretold = audit.outcome;
    // The forecast holds one message, so it is held against the first one shown. A command that
    // showed none counts as "", and the forecast must then be empty too.
    const std::string shown = result.messages.empty() ? "" : result.messages.front().text;
    if (foretold.code != result.lastErrorCode)
      Problem("the audit" + option + " foretold error " + std::to_string(foretold.code) +
              ", the command gave " + std::to_string(result.lastErrorCode));
    if (foretold.message != shown)
      Problem("the audit" + option + " foretold the message \"" + foretold.message +
              "\", the command showed \"" + shown + "\"");
    // Compares the optionals themselves, so no failure and a failure with empty text differ;
    // "(none)" is there for the printed message alone.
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
    // Ring starts are compared when both sides have a skin; if just one has, the check of SkinMade
    // above has already reported it.
    if (result.SkinMade() && foretold.SkinMade() && audit.ringStartInSkin != result.ringStartInSkin)
      Problem("the audit" + option + " foretold other ring starts than the command laid down");
  }

  InputFormat format_;
  ReaderReport& report_;
  bool drawPicture_;
};

} // namespace

// Read passes this name to the readers and Refused expects their messages to begin with it, so
// both must take it from here.
const char* InputName(InputFormat format) {
  return format == InputFormat::SceneFile ? "fuzz.json" : "fuzz.obj";
}

const char* FormatName(InputFormat format) {
  return format == InputFormat::SceneFile ? "scene-file" : "obj-sections";
}

// Inverts FormatName by trying each format in the list, so a format added to the enum has to be
// added here as well. The match is exact, and an unknown name gives nothing.
std::optional<InputFormat> FormatNamed(std::string_view name) {
  for (InputFormat format : {InputFormat::SceneFile, InputFormat::ObjSections})
    if (name == FormatName(format))
      return format;
  return std::nullopt;
}

// The two skin runs differ in the axes option alone. When Read gives no scene, these steps are
// skipped and the report holds what Read recorded; the host is reset in either case.
ReaderReport CheckReaderRun(InputFormat format, std::string_view bytes, bool drawPicture) {
  ReaderReport report;
  Checker checker(format, report, drawPicture);
  if (const std::optional<refhost::SceneDescription> scene = checker.Read(bytes)) {
    checker.RoundTrip(*scene);
    checker.AuditAndSkin(*scene, false);
    checker.AuditAndSkin(*scene, true);
  }
  // An empty host for whatever runs next.
  refhost::Reset();
  return report;
}

} // namespace readerfuzz
