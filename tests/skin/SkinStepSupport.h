// SkinStepSupport.h - what the unit tests of the skin builder's steps share: running the steps by
// hand on the plug-in's state and host, the ones that the command without a state argument runs on.
#ifndef VELDAMO_SKIN_STEP_SUPPORT_H
#define VELDAMO_SKIN_STEP_SUPPORT_H

#include "refhost/RefHost.h"
#include "skin/SkinErrors.h"
#include "skin/SkinState.h"
#include "tests/support/SkinTestSupport.h"

namespace skintest {

// The process-wide state and the host's tsx functions (here the reference host's).
inline skin::SkinState& State() {
  return skin::ProcessSkinState();
}
inline skin::SkinHost& Host() {
  return skin::TsxFunctions();
}

// Puts the skin state where a command starts, so that its steps can be run one by one.
inline void StartCommandByHand() {
  State().LastErrorCode = skin::errNone;
  State().SectionCount = 0;
  State().RingVertexCount = 0;
}

// Gives back what an earlier test left in the skin tables, then loads a new scene into the host.
inline void LoadFreshScene(const refhost::SceneDescription& scene) {
  skin::ReleaseSections(State(), Host());
  refhost::LoadScene(scene);
}

} // namespace skintest

#endif
