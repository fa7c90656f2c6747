// SkinRun.cpp - runs the Skin command against the reference host and gathers its outcome.
#include "tools/SkinRun.h"

#include <cstdio>

#include "skin/SkinCommand.h"

namespace tsxskin {

namespace {

// The message box of the command line.
void PrintMessage(skin::SkinMessageKind kind, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", kind == skin::SkinMessageKind::Error ? "error" : "info", text.c_str());
}

} // namespace

// The object list is taken before and after the command, since a new skin is recognised only by
// the list having grown. The counts and ring starts are copied from the command's state once the
// run is over.
RunResult RunSkinCommand(const refhost::SceneDescription& scene, const RunOptions& options, bool echo) {
  RunResult result;
  refhost::LoadScene(scene);
  refhost::SetCallLogging(false);
  refhost::FailAllocation(options.failAllocation);
  refhost::FailCylinder(options.failCylinder);
  const std::vector<TsxHandle> objectsBefore = refhost::SceneObjects();

  skin::RecordedCommand command = skin::RunRecordedCommand(options.applyAxesRotation);
  for (skin::RecordedMessage& message : command.messages) {
    if (echo)
      PrintMessage(message.kind, message.text);
    // The text is moved out here, so printing has to come first.
    result.messages.push_back({message.kind, std::move(message.text)});
  }
  result.conversionFailure = std::move(command.conversionFailure);
  if (echo && result.conversionFailure)
    PrintMessage(skin::SkinMessageKind::Error, *result.conversionFailure);

  const skin::CommandStateView state = skin::CommandState();
  result.lastErrorCode = state.lastErrorCode;
  result.sectionCount = state.sectionCount;
  result.ringVertexCount = state.ringVertexCount;
  // Only the first sectionCount entries are taken; with no sections the list is empty.
  result.ringStartInSkin.assign(state.ringStartInSkin, state.ringStartInSkin + state.sectionCount);
  result.sceneObjects = refhost::SceneObjects();
  // The last object is taken as the skin, which relies on the host listing new objects at the end.
  // An unchanged or shorter list leaves the handle at 0.
  if (result.sceneObjects.size() > objectsBefore.size())
    result.skin = result.sceneObjects.back();
  const refhost::AllocationStats allocations = refhost::Allocations();
  result.outstandingBlocks = allocations.outstandingBlocks;
  result.hostFaults = refhost::Faults();
  return result;
}

} // namespace tsxskin
