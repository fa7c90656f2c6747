// CommandSnapshot.h - the real Skin command, stopped before it builds, read out for the audit: what
// the capture stored for every section, the real ring mapping's start positions, and the walk of the
// selected group as the command walks it.
#ifndef VELDAMO_COMMAND_SNAPSHOT_H
#define VELDAMO_COMMAND_SNAPSHOT_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tsxapi/TsxApi.h"

namespace tsxskin::audit {

struct CaptureSnapshot {
  bool seen = false;
  int32_t code = 0;
  std::string message;
  std::vector<int> starts;                  // StartIndex of each counted section
  std::vector<std::vector<Vector3f>> rings; // and its stored ring
};

// Runs the Skin command with the host refusing the cylinder: the walk and every capture run exactly
// as they will, and the cylinder's refusal is the first report after the last capture.
CaptureSnapshot RunCaptureOnly(bool applyAxesRotation, std::optional<std::string>& conversionFailure);

// The start positions of the real ring mapping on the cylinder the command asks for; none when the
// host makes no cylinder. The command's section and ring counts are still those of the capture.
std::optional<std::vector<int32_t>> RunRingMapping();

struct WalkEntry {
  TsxHandle handle = 0;
  std::string name, path;
  int32_t type = 0;
  bool emptyGroup = false;
};

// Hands `visit` the entries of the selected group's tree, depth first in the host's child order: every
// object that is not a group, and every empty group. None is kept, so that a caller that keeps only some
// of a walk of millions of entries takes memory for those alone.
void WalkSelection(TsxHandle group, const std::function<void(const WalkEntry&)>& visit);

} // namespace tsxskin::audit

#endif
