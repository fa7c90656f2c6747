/* HandleKinds.c - each kind of handle is a type of its own: compiled with HANDLE_CASE 0 this file is a
 * program that uses every kind as the header means, and must compile; with any other case it passes a
 * handle of one kind where another is asked for, and must not. Compiled as C99 and as C++, with no
 * warning made an error but the one of a pointer of another type, so that nothing else can fail it.
 * Nothing here is run. */
#include "capi/veldamo_skin.h"

/* The handles are passed and stored as the numbers inside them would be. */
typedef char scene_is_a_uint32[sizeof(vs_scene) == sizeof(uint32_t) ? 1 : -1];
typedef char node_is_a_uint32[sizeof(vs_node) == sizeof(uint32_t) ? 1 : -1];
typedef char outcome_is_a_uint32[sizeof(vs_outcome) == sizeof(uint32_t) ? 1 : -1];

#ifndef HANDLE_CASE
#define HANDLE_CASE 0
#endif

int main(void) {
  vs_scene scene = VS_NO_SCENE;
  vs_node node = VS_NO_NODE;
  vs_outcome outcome = VS_NO_OUTCOME;
  int32_t status = vs_scene_new(&scene);
  (void)sizeof(scene_is_a_uint32);
  (void)sizeof(node_is_a_uint32);
  (void)sizeof(outcome_is_a_uint32);
#if HANDLE_CASE == 0
  status |= vs_scene_add_group(scene, VS_NO_NODE, "G", NULL, &node);
  status |= vs_scene_select(scene, node);
  status |= vs_skin(scene, 0, &outcome);
  status |= vs_same_node(node, VS_NO_NODE) + vs_same_scene(scene, VS_NO_SCENE) +
            vs_same_outcome(outcome, VS_NO_OUTCOME);
  status |= vs_outcome_free(outcome);
#elif HANDLE_CASE == 1 /* a node where a scene is asked for */
  status |= vs_scene_select(node, node);
#elif HANDLE_CASE == 2 /* a scene where a node is asked for */
  status |= vs_scene_select(scene, scene);
#elif HANDLE_CASE == 3 /* an outcome where a scene is asked for */
  status |= vs_skin(outcome, 0, &outcome);
#elif HANDLE_CASE == 4 /* a scene where an outcome is asked for */
  status |= vs_outcome_free(scene);
#elif HANDLE_CASE == 5 /* a scene's place where a node's is asked for */
  status |= vs_scene_add_group(scene, VS_NO_NODE, "G", NULL, &scene);
#elif HANDLE_CASE == 6 /* a bare number where a handle is asked for */
  status |= vs_scene_free(7);
#elif HANDLE_CASE == 7 /* the none of another kind */
  status |= vs_scene_add_group(scene, VS_NO_SCENE, "G", NULL, &node);
#elif HANDLE_CASE == 8 /* two handles of different kinds compared */
  status |= vs_same_node(node, scene);
#endif
  status |= vs_scene_free(scene);
  return status == VS_OK ? 0 : 1;
}
