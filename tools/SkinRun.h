// SkinRun.h - one Skin command on a loaded scene, with everything it showed and left behind.
#ifndef VELDAMO_SKIN_RUN_H
#define VELDAMO_SKIN_RUN_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "refhost/RefHost.h"
#include "skin/SkinCommand.h"

namespace tsxskin {

struct RunOptions {
  bool applyAxesRotation = false;
  uint64_t failAllocation = 0; // 0 = none
  bool failCylinder = false;
};

struct ShownMessage {
  skin::SkinMessageKind kind;
  std::string text;
};

struct RunResult {
  int32_t lastErrorCode = 0;
  std::vector<ShownMessage> messages;
  std::optional<std::string> conversionFailure;
  uint16_t sectionCount = 0;
  uint16_t ringVertexCount = 0;
  std::vector<int32_t> ringStartInSkin;
  TsxHandle skin = 0; // the new skin object, 0 when none was added
  std::vector<TsxHandle> sceneObjects;
  size_t outstandingBlocks = 0;
  std::vector<std::string> hostFaults;

  bool SkinMade() const { return skin != 0; }
};

// Loads `scene` into the reference host and runs one Skin command on it, exactly as the plug-in
// does in the host. Every message shown is also printed to standard error when `echo` is set.
RunResult RunSkinCommand(const refhost::SceneDescription& scene, const RunOptions& options, bool echo);

} // namespace tsxskin

#endif
