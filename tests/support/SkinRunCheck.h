// SkinRunCheck.h - runs one case's Skin command against the reference host and checks what the
// plug-in promises the host, whatever the scene and whatever the host's faults.
#ifndef VELDAMO_SKIN_RUN_CHECK_H
#define VELDAMO_SKIN_RUN_CHECK_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/FuzzCase.h"
#include "tests/support/SkinOutcome.h"

namespace skinfuzz {

struct RunReport {
  Outcome outcome;          // how the command ended
  uint64_t allocations = 0; // the host allocations it asked for, failed ones included
  std::string shownText;    // the one message it showed, or the conversion failure's text
  // When the injected allocation failure stopped the command: how the next command on the same host
  // state ended, with the fault switched off.
  std::optional<Outcome> nextOutcome;
  std::vector<std::string> problems; // every broken promise, empty when all hold
};

// Loads the case into the reference host and runs the Skin command, then checks:
// - at most one message; exactly one, the code's own, when an error is reported; none on success or
//   on the conversion failure, which leaves LastErrorCode at errNone;
// - no block outstanding, the skin tables empty, no host fault (unknown or double free, bad handle);
// - on failure nothing added to the scene (a cylinder left over only when mapping ran out of memory);
//   on success one new object of S x R vertices with the group's axes;
// - the ending is one that the scene calls for (PredictSkinCommand);
// - after a memory failure, the next command on the same state keeps all of the above.
// A message box that throws (messageBoxThrows) passes its exception out of the command; the command
// must still keep every promise above.
RunReport CheckSkinRun(const FuzzCase& fuzzCase);

} // namespace skinfuzz

#endif
