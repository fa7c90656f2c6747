/* ThreadTest.c - several threads build their own scenes and skin them at once, again and again; every skin
 * must be the one the same scene gives on one thread, and every handle must be freed at the end. */
#include "tests/capi/ThreadTest.h"

#include <stdio.h>

#include "capi/veldamo_skin.h"
#include "tests/capi/Check.h"
#include "tests/capi/TestScenes.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

enum { ThreadCount = 4, RoundsPerThread = 25 };

typedef struct {
  uint32_t sections, ring;
  float twist;
  vs_outcome reference; /* made on the main thread before the threads start */
  int wrong;            /* rounds whose skin, status or message differed */
} worker;

static void run_worker(worker* w) {
  skin_arrays expected;
  if (skin_arrays_of(w->reference, &expected) != VS_OK) {
    w->wrong = RoundsPerThread;
    return;
  }
  for (int round = 0; round < RoundsPerThread; ++round) {
    vs_scene scene = VS_NO_SCENE;
    vs_outcome outcome = VS_NO_OUTCOME;
    skin_arrays got;
    int32_t result = -1;
    /* A new scene every round, so that building and commands interleave across threads; every other round
     * skins it twice, the second time on the scene the host may still hold. */
    if (make_tube(&scene, w->sections, w->ring, w->twist) != VS_OK || vs_skin(scene, 0, &outcome) != VS_OK ||
        vs_outcome_result(outcome, &result, NULL) != VS_OK || result != VS_SKIN_MADE ||
        skin_arrays_of(outcome, &got) != VS_OK || !same_skin(&expected, &got))
      ++w->wrong;
    if (round % 2 == 1 && !vs_same_scene(scene, VS_NO_SCENE)) {
      vs_outcome second = VS_NO_OUTCOME;
      if (vs_skin(scene, 0, &second) != VS_OK || skin_arrays_of(second, &got) != VS_OK ||
          !same_skin(&expected, &got))
        ++w->wrong;
      vs_outcome_free(second);
    }
    vs_outcome_free(outcome);
    vs_scene_free(scene);
  }
}

#if defined(_WIN32)
static DWORD WINAPI thread_main(LPVOID argument) {
  run_worker((worker*)argument);
  return 0;
}
#else
static void* thread_main(void* argument) {
  run_worker((worker*)argument);
  return NULL;
}
#endif

void test_threads(void) {
  worker workers[ThreadCount];
  for (int t = 0; t < ThreadCount; ++t) {
    vs_scene scene = VS_NO_SCENE;
    workers[t].sections = 3 + 7 * (uint32_t)t;
    workers[t].ring = 8 + 9 * (uint32_t)t;
    workers[t].twist = 0.05f * (float)(t + 1);
    workers[t].reference = VS_NO_OUTCOME;
    workers[t].wrong = 0;
    CHECK_OK(make_tube(&scene, workers[t].sections, workers[t].ring, workers[t].twist));
    CHECK_OK(vs_skin(scene, 0, &workers[t].reference));
    CHECK_OK(vs_scene_free(scene));
  }
#if defined(_WIN32)
  HANDLE threads[ThreadCount];
  for (int t = 0; t < ThreadCount; ++t) {
    threads[t] = CreateThread(NULL, 0, thread_main, &workers[t], 0, NULL);
    CHECK(threads[t] != NULL);
  }
  for (int t = 0; t < ThreadCount; ++t)
    if (threads[t] != NULL) {
      WaitForSingleObject(threads[t], INFINITE);
      CloseHandle(threads[t]);
    }
#else
  pthread_t threads[ThreadCount];
  int started[ThreadCount];
  for (int t = 0; t < ThreadCount; ++t) {
    started[t] = pthread_create(&threads[t], NULL, thread_main, &workers[t]) == 0;
    CHECK(started[t]);
  }
  for (int t = 0; t < ThreadCount; ++t)
    if (started[t])
      pthread_join(threads[t], NULL);
#endif
  for (int t = 0; t < ThreadCount; ++t) {
    if (workers[t].wrong != 0)
      fprintf(stderr, "thread %d: %d rounds went wrong\n", t, workers[t].wrong);
    CHECK(workers[t].wrong == 0);
    CHECK_OK(vs_outcome_free(workers[t].reference));
  }
}
