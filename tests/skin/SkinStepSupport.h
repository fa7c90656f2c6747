// SkinStepSupport.h - what the unit tests of the skin builder's steps share: running the steps by
// hand on the builder's own state.
#ifndef VELDAMO_SKIN_STEP_SUPPORT_H
#define VELDAMO_SKIN_STEP_SUPPORT_H

#include "refhost/RefHost.h"
#include "skin/SkinErrors.h"
#include "skin/SkinState.h"
#include "tests/support/SkinTestSupport.h"

namespace skintest {

// Puts the skin state where a command starts, so that its steps can be run one by one.
inline void StartCommandByHand() {
  skin::LastErrorCode = skin::errNone;
  skin::SectionCount = 0;
  skin::RingVertexCount = 0;
}

// Gives back what an earlier test left in the skin tables, then loads a new scene into the host.
inline void LoadFreshScene(const refhost::SceneDescription& scene) {
  skin::ReleaseSections();
  refhost::LoadScene(scene);
}

} // namespace skintest

#endif
