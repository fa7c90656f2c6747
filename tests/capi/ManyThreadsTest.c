/* ManyThreadsTest.c - many threads on many scenes at once, built under ThreadSanitizer: every thread skins
 * every scene, several threads the same scene at the same moment, while one thread keeps adding nodes to
 * those scenes outside the skinned group and each thread also builds, skins and frees scenes of its own.
 * Every skin must hold the bits the same scene gives on one thread before the threads start; at the end
 * no scene or outcome is left. ThreadSanitizer's report of a race fails the program on its own. */
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>

#include "capi/veldamo_skin.h"
#include "capi/veldamo_skin_testing.h"
#include "tests/capi/TestScenes.h"

enum { SceneCount = 64, ThreadCount = 8, Rounds = 3 };

typedef struct {
  vs_scene scene;
  vs_outcome reference; /* skinned on the main thread before the threads start */
  skin_arrays expected;
} shared_scene;

static shared_scene scenes[SceneCount];

typedef struct {
  int index;
  int wrong; /* skins, statuses or counts that differed */
} worker;

static uint32_t sections_of(int s) {
  return 3 + (uint32_t)(s % 7);
}
static uint32_t ring_of(int s) {
  return 3 + (uint32_t)(s % 11);
}
static float twist_of(int s) {
  return 0.05f * (float)(s % 5);
}

static int skin_matches(vs_scene scene, const skin_arrays* expected) {
  vs_outcome outcome = VS_NO_OUTCOME;
  skin_arrays got;
  int32_t result = -1;
  const int same = vs_skin(scene, 0, &outcome) == VS_OK &&
                   vs_outcome_result(outcome, &result, NULL) == VS_OK && result == VS_SKIN_MADE &&
                   skin_arrays_of(outcome, &got) == VS_OK && same_skin(expected, &got);
  vs_outcome_free(outcome);
  return same;
}

static void* skinning_thread(void* argument) {
  worker* w = (worker*)argument;
  for (int round = 0; round < Rounds; ++round) {
    /* Each thread starts at another scene, so that several are on one scene at once, but in another
     * place of their walk. */
    for (int k = 0; k < SceneCount; ++k) {
      const int s = (k + w->index * 3) % SceneCount;
      if (!skin_matches(scenes[s].scene, &scenes[s].expected))
        ++w->wrong;
      size_t count = 0;
      vs_node selected = VS_NO_NODE;
      if (vs_scene_node_count(scenes[s].scene, &count) != VS_OK || count < sections_of(s) + 2 ||
          vs_scene_selection(scenes[s].scene, &selected) != VS_OK || vs_same_node(selected, VS_NO_NODE))
        ++w->wrong;
    }
    /* A scene of its own, built, skinned twice and freed, between the commands of the others. */
    vs_scene own = VS_NO_SCENE;
    const int s = (w->index + round) % SceneCount;
    if (make_tube(&own, sections_of(s), ring_of(s), twist_of(s)) != VS_OK ||
        !skin_matches(own, &scenes[s].expected) || !skin_matches(own, &scenes[s].expected))
      ++w->wrong;
    vs_scene_free(own);
  }
  return NULL;
}

/* Adds a light at the top level of every scene, again and again: a change of each scene while others
 * skin it, which the skin of its group does not see. */
static void* changing_thread(void* argument) {
  worker* w = (worker*)argument;
  for (int round = 0; round < Rounds; ++round)
    for (int s = 0; s < SceneCount; ++s)
      if (vs_scene_add_other(scenes[s].scene, VS_NO_NODE, NULL, 205, NULL) != VS_OK)
        ++w->wrong;
  return NULL;
}

int main(void) {
  for (int s = 0; s < SceneCount; ++s) {
    int32_t result = -1;
    if (make_tube(&scenes[s].scene, sections_of(s), ring_of(s), twist_of(s)) != VS_OK ||
        vs_skin(scenes[s].scene, 0, &scenes[s].reference) != VS_OK ||
        vs_outcome_result(scenes[s].reference, &result, NULL) != VS_OK || result != VS_SKIN_MADE ||
        skin_arrays_of(scenes[s].reference, &scenes[s].expected) != VS_OK) {
      fprintf(stderr, "scene %d: %s\n", s, vs_last_error());
      return 1;
    }
  }

  pthread_t threads[ThreadCount + 1];
  worker workers[ThreadCount + 1] = {{0, 0}};
  for (int t = 0; t <= ThreadCount; ++t) {
    workers[t].index = t;
    if (pthread_create(&threads[t], NULL, t < ThreadCount ? skinning_thread : changing_thread, &workers[t]) !=
        0) {
      fprintf(stderr, "thread %d could not be started\n", t);
      return 1;
    }
  }
  int wrong = 0;
  for (int t = 0; t <= ThreadCount; ++t) {
    pthread_join(threads[t], NULL);
    if (workers[t].wrong != 0)
      fprintf(stderr, "thread %d: %d calls went wrong\n", t, workers[t].wrong);
    wrong += workers[t].wrong;
  }

  for (int s = 0; s < SceneCount; ++s) {
    vs_outcome_free(scenes[s].reference);
    vs_scene_free(scenes[s].scene);
  }
  size_t live_scenes = 1, live_outcomes = 1;
  vs_live_handles(&live_scenes, &live_outcomes);
  if (live_scenes != 0 || live_outcomes != 0) {
    fprintf(stderr, "%zu scenes and %zu outcomes left\n", live_scenes, live_outcomes);
    return 1;
  }
  if (wrong != 0)
    return 1;
  printf("%d threads skinned %d scenes %d times each, every skin the single thread's\n", ThreadCount,
         SceneCount, Rounds + 1);
  return 0;
}
