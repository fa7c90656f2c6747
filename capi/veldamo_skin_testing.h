/* veldamo_skin_testing.h - what the skin library gives for tests and leak checks, beside what a caller
 * uses to skin (veldamo_skin.h, whose conventions hold here too): how many handles are live, and what the
 * host saw of a command. A program that skins needs none of it.
 *
 * C99 and C++, as veldamo_skin.h. */
#ifndef VELDAMO_SKIN_TESTING_H
#define VELDAMO_SKIN_TESTING_H

#include "capi/veldamo_skin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* How many scenes and outcomes are live in this process (made and not yet freed). For leak checks of
 * programs that use the library. Either pointer may be NULL. Since 1.1. */
VS_API int32_t vs_live_handles(size_t* out_scenes, size_t* out_outcomes);

/* What the host saw: the faults it recorded (breaches of its rules by the command; the library's own
 * host checks none of them, which is the reference host's work under tsxskin and the tests, so 0) and the
 * blocks the command left allocated (0 for a sound command). Either pointer may be NULL. */
VS_API int32_t vs_outcome_host(vs_outcome outcome, size_t* out_fault_count, size_t* out_outstanding_blocks);

/* The text of host fault `index` (0 <= index < fault count). */
VS_API int32_t vs_outcome_host_fault(vs_outcome outcome, size_t index, const char** out_text);

#ifdef __cplusplus
}
#endif

#endif
