// SkinRun.cpp - runs the Skin command against the reference host and gathers its outcome.
#include "tools/SkinRun.h"

#include <cstdio>

#include "skin/SkinCommand.h"

namespace tsxskin {

namespace {

// The message box of the command line: remembers each message and, if asked, prints it at once.
std::vector<ShownMessage>* CurrentMessages = nullptr;
bool EchoMessages = false;

void PrintMessage(skin::SkinMessageKind kind, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", kind == skin::SkinMessageKind::Error ? "error" : "info", text.c_str());
}

void RecordMessage(const char* text, skin::SkinMessageKind kind) {
  CurrentMessages->push_back({kind, text});
  if (EchoMessages)
    PrintMessage(kind, text);
}

} // namespace

RunResult RunSkinCommand(const refhost::SceneDescription& scene, const RunOptions& options, bool echo) {
  RunResult result;
  refhost::LoadScene(scene);
  refhost::SetCallLogging(false);
  refhost::FailAllocation(options.failAllocation);
  refhost::FailCylinder(options.failCylinder);
  const std::vector<TsxHandle> objectsBefore = refhost::SceneObjects();

  CurrentMessages = &result.messages;
  EchoMessages = echo;
  skin::SetSkinMessageHandler(&RecordMessage);
  try {
    skin::BuildSkin(options.applyAxesRotation);
  } catch (const skin::EConvertError& failure) {
    result.conversionFailure = failure.what();
    if (echo)
      PrintMessage(skin::SkinMessageKind::Error, failure.what());
  }
  skin::SetSkinMessageHandler(nullptr);
  CurrentMessages = nullptr;

  const skin::CommandStateView state = skin::CommandState();
  result.lastErrorCode = state.lastErrorCode;
  result.sectionCount = state.sectionCount;
  result.ringVertexCount = state.ringVertexCount;
  result.ringStartInSkin.assign(state.ringStartInSkin, state.ringStartInSkin + state.sectionCount);
  result.sceneObjects = refhost::SceneObjects();
  if (result.sceneObjects.size() > objectsBefore.size())
    result.skin = result.sceneObjects.back();
  const refhost::AllocationStats allocations = refhost::Allocations();
  result.outstandingBlocks = allocations.outstandingBlocks;
  result.hostFaults = refhost::Faults();
  return result;
}

} // namespace tsxskin
