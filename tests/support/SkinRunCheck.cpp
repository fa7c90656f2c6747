// SkinRunCheck.cpp - one Skin command against the reference host, and the promises it must keep.
#include "tests/support/SkinRunCheck.h"

#include <cstring>
#include <exception>

#include "skin/SkinCommand.h"

namespace skinfuzz {

namespace {

// Runs the Skin command on the reference host and writes down each promise it breaks. A run takes
// counts from the host, calls the command with a recording message handler, turns the state left
// behind into an outcome, and then checks messages, host, scene and prediction in turn. What was
// shown is kept in variables shared by the whole file and reset for each run, so runs must not
// overlap. A command stopped for lack of memory is followed by a second one on the same host
// state, with the fault off.
struct ShownMessages {
  int count = 0;
  std::string text;
  skin::SkinMessageKind kind = skin::SkinMessageKind::Information;
};

ShownMessages Shown;
bool MessageBoxThrows = false;

// What a message box that cannot be made raises in the user interface.
struct MessageBoxFailure {};

// The message is recorded before the throw, so that Run can tell from the count that the exception
// came out of a box that was really asked for.
void CountMessage(const char* text, skin::SkinMessageKind kind) {
  ++Shown.count;
  Shown.text = text;
  Shown.kind = kind;
  if (MessageBoxThrows)
    throw MessageBoxFailure{};
}

bool TablesEmpty() {
  return skin::SectionTablesEmpty();
}

// Compares bytes, not values: 0.0 and -0.0 differ, while a NaN equals its exact copy. That suits a
// check that something was copied unchanged.
bool SameBits(const void* a, const void* b, size_t size) {
  return std::memcmp(a, b, size) == 0;
}

// Problems go into the caller's list, each prefixed with the label, so the first and the next
// command can share one list and still be told apart.
class CommandRun {
public:
  CommandRun(const FuzzCase& fuzzCase, std::string label, std::vector<std::string>& problems)
      : case_(fuzzCase), label_(std::move(label)), problems_(problems) {}

  // Runs one command on the host as it stands and checks it against `prediction`.
  Outcome Run(const Prediction& prediction, RunReport* report) {
    // Only differences from these counts are judged. The second command needs this, because the
    // first may have left a cylinder among the orphans.
    const size_t objectsBefore = refhost::SceneObjects().size();
    const size_t orphansBefore = refhost::OrphanObjects().size();
    const uint64_t allocationsBefore = refhost::Allocations().allocations;
    faultsBefore_ = refhost::Faults().size();

    Shown = {};
    MessageBoxThrows = case_.messageBoxThrows;
    skin::SetSkinMessageHandler(&CountMessage);
    std::string conversionText;
    bool converted = false;
    try {
      skin::BuildSkin(case_.applyAxesRotation);
    } catch (const skin::EConvertError& failure) {
      converted = true;
      conversionText = failure.what();
    } catch (const MessageBoxFailure&) {
      // The report's message was shown; the failure of the box ends the command as the report would.
      if (!case_.messageBoxThrows || Shown.count == 0)
        Problem("the message box's failure came from nowhere");
    } catch (const std::exception& other) {
      // MessageBoxFailure has no base class, so it does not arrive here and needs the handler of
      // its own above.
      Problem(std::string("unexpected exception: ") + other.what());
    }
    // The handled exceptions all come through here too, so the recording handler does not stay
    // installed after them.
    skin::SetSkinMessageHandler(nullptr);

    Outcome outcome;
    outcome.sectionCount = skin::CommandState().sectionCount;
    // The exception has to be looked at first: a conversion failure leaves the error code at
    // errNone, which would otherwise read as a made skin.
    if (converted) {
      outcome.kind = OutcomeKind::ConversionFailure;
      if (skin::CommandState().lastErrorCode != skin::errNone)
        Problem("the conversion failure left LastErrorCode " +
                std::to_string(skin::CommandState().lastErrorCode));
    } else if (skin::CommandState().lastErrorCode != skin::errNone) {
      outcome.kind = OutcomeKind::ErrorReported;
      outcome.code = skin::CommandState().lastErrorCode;
    } else {
      outcome.kind = OutcomeKind::SkinMade;
      outcome.ringVertexCount = skin::CommandState().ringVertexCount;
    }
    const size_t orphansAfter = refhost::OrphanObjects().size();
    // Set for a reported error only. After a conversion failure an extra orphan leaves the flag
    // false, and CheckScene reports it.
    outcome.cylinderLeftOver =
        outcome.kind == OutcomeKind::ErrorReported && orphansAfter == orphansBefore + 1;

    CheckMessages(outcome);
    CheckHost();
    CheckScene(outcome, objectsBefore, orphansBefore);
    if (!prediction.Allows(outcome))
      Problem("ended as " + Describe(outcome) + ", the scene calls for " + Describe(prediction.definite));

    // The second command passes no report, so the allocation count and the text stay those of the
    // first.
    if (report) {
      report->allocations = refhost::Allocations().allocations - allocationsBefore;
      report->shownText = converted ? conversionText : Shown.text;
    }
    return outcome;
  }

private:
  void Problem(const std::string& text) { problems_.push_back(label_ + ": " + text); }

  void CheckMessages(const Outcome& outcome) {
    if (Shown.count > 1)
      Problem(std::to_string(Shown.count) + " messages shown");
    if (outcome.kind == OutcomeKind::ErrorReported) {
      const skin::SkinMessage expected = skin::SkinMessageFor(outcome.code);
      // A box that throws has still been counted, so exactly one message is expected in that case
      // as well.
      if (Shown.count != 1 || Shown.text != expected.text || Shown.kind != skin::SkinMessageKind::Error)
        Problem("error " + std::to_string(outcome.code) + " showed \"" + Shown.text + "\" (" +
                std::to_string(Shown.count) + " messages), not its own message once");
    } else if (Shown.count != 0) {
      Problem("\"" + Shown.text + "\" shown, yet no error recorded");
    }
  }

  // The host keeps its faults from the scene's loading on; only this command's are read.
  void CheckHost() {
    const refhost::AllocationStats allocations = refhost::Allocations();
    // Measured against zero and not against a count from before the run: no block may remain at
    // all.
    if (allocations.outstandingBlocks != 0)
      Problem(std::to_string(allocations.outstandingBlocks) + " blocks outstanding");
    if (!TablesEmpty())
      Problem("the skin tables still refer to blocks");
    const std::vector<std::string>& faults = refhost::Faults();
    // With 2 faults before the command and 3 after it, only index 2 is reported.
    for (size_t i = faultsBefore_; i < faults.size(); ++i)
      Problem("host fault: " + faults[i]);
  }

  void CheckScene(const Outcome& outcome, size_t objectsBefore, size_t orphansBefore) {
    const std::vector<TsxHandle> objects = refhost::SceneObjects();
    const size_t orphans = refhost::OrphanObjects().size();
    if (outcome.kind != OutcomeKind::SkinMade) {
      if (objects.size() != objectsBefore)
        Problem("the failed command added " + std::to_string(objects.size() - objectsBefore) + " objects");
      // One extra orphan passes here when an error was reported. Whether that error may leave a
      // cylinder is settled by Allows, which compares the flag along with the rest of the outcome.
      if (orphans > orphansBefore + 1 || (orphans == orphansBefore + 1 && !outcome.cylinderLeftOver))
        Problem(std::to_string(orphans - orphansBefore) + " cylinders left over");
      return;
    }
    if (objects.size() != objectsBefore + 1 || objects.back() != skin::CommandState().skinObject) {
      // The checks below look into the skin object, so they make sense only once it is known to be
      // the new one.
      Problem("the skin was not added as the one new object");
      return;
    }
    if (orphans != orphansBefore)
      Problem("a successful command left a cylinder over");
    const refhost::PolyhedronView skinView = refhost::ViewPolyhedron(skin::CommandState().skinObject);
    // Three sections of four ring vertices call for 12 vertices. Both factors are widened before
    // multiplying, so the product is not formed in int.
    const size_t expectedVertices = size_t(outcome.sectionCount) * size_t(outcome.ringVertexCount);
    if (skinView.vertices.size() != expectedVertices)
      Problem("the skin has " + std::to_string(skinView.vertices.size()) +
              " vertices, not S x R = " + std::to_string(expectedVertices));
    const refhost::Axes groupAxes = case_.scene.nodes[size_t(case_.scene.selection)].axes;
    if (!SameBits(&skinView.axes, &groupAxes, sizeof groupAxes))
      Problem("the skin's axes are not the group's");
  }

  const FuzzCase& case_;
  std::string label_;
  std::vector<std::string>& problems_;
  size_t faultsBefore_ = 0;
};

} // namespace

RunReport CheckSkinRun(const FuzzCase& fuzzCase) {
  RunReport report;
  refhost::LoadScene(fuzzCase.scene);
  refhost::SetCallLogging(false);
  refhost::FailCylinder(fuzzCase.failCylinder);
  // Needs the loaded scene, as it asks the host for face normals, and comes before the allocation
  // fault is armed, so those calls are made without it.
  const Prediction prediction = PredictSkinCommand(fuzzCase);
  refhost::FailAllocation(fuzzCase.failAllocation, fuzzCase.failAllAfter);

  report.outcome = CommandRun(fuzzCase, "command", report.problems).Run(prediction, &report);

  if (report.outcome.kind == OutcomeKind::ErrorReported && report.outcome.code == skin::errNoMemory) {
    // The fault is cleared both in this copy, from which the new prediction is made, and in the
    // host. The other settings stay, so the next command may still be expected to fail, for
    // instance on a refused cylinder.
    FuzzCase healthy = fuzzCase;
    healthy.failAllocation = 0;
    refhost::FailAllocation(0);
    report.nextOutcome =
        CommandRun(healthy, "next command", report.problems).Run(PredictSkinCommand(healthy), nullptr);
  }
  refhost::SetCallLogging(true);
  return report;
}

} // namespace skinfuzz
