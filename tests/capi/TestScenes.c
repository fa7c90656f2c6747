/* TestScenes.c - the tube scenes of the C interface's tests. */
#include "tests/capi/TestScenes.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* One vertex buffer serves every section and is refilled for each. After the first failure
   `status` stops the loop, the later calls are skipped and the part-built scene is freed.
   `*out_scene` is written only on success, so a caller that set it to VS_NO_SCENE still holds that
   after an error. */
int32_t make_tube(vs_scene* out_scene, uint32_t sections, uint32_t ring, float twist) {
  static const float tube_axes[12] = {1, 2, 3, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  vs_scene scene = VS_NO_SCENE;
  vs_node tube = VS_NO_NODE, upper = VS_NO_NODE;
  float* vertices = (float*)malloc(3 * (size_t)ring * sizeof(float));
  int32_t status = vertices ? vs_scene_new(&scene) : VS_ERR_NO_MEMORY;
  if (status == VS_OK)
    status = vs_scene_add_group(scene, VS_NO_NODE, "Tube", tube_axes, &tube);
  for (uint32_t s = 0; s < sections && status == VS_OK; ++s) {
    char name[32];
    for (uint32_t v = 0; v < ring; ++v) {
      /* The angle is worked out in double and rounded to float only when stored. With ring 4 and
         twist 0, vertex 1 lies at a quarter turn; in section 2 the radius is 1.2, so its y is
         about 1.2. */
      const double angle = 6.283185307179586 * v / ring + s * (double)twist;
      const double radius = 1.0 + s / 10.0;
      vertices[3 * v] = (float)(radius * cos(angle));
      vertices[3 * v + 1] = (float)(radius * sin(angle));
      vertices[3 * v + 2] = (float)s;
    }
    /* The sub-group must exist before ring 1 is added to it; a tube of one section never gets one. */
    if (s == 1)
      status = vs_scene_add_group(scene, tube, "Upper", NULL, &upper);
    snprintf(name, sizeof name, "S%u", (unsigned)s);
    if (status == VS_OK)
      status = vs_scene_add_polyhedron(scene, s == 0 ? tube : upper, name, vertices, ring, NULL, 0, NULL,
                                       NULL, NULL, NULL);
  }
  if (status == VS_OK)
    status = vs_scene_select(scene, tube);
  free(vertices);
  if (status != VS_OK) {
    vs_scene_free(scene);
    return status;
  }
  *out_scene = scene;
  return VS_OK;
}

int32_t skin_arrays_of(vs_outcome outcome, skin_arrays* out) {
  int32_t status = vs_outcome_vertices(outcome, &out->xyz, &out->vertex_count);
  if (status == VS_OK)
    status = vs_outcome_faces(outcome, &out->corners, &out->corner_count, &out->face_count);
  return status;
}

/* The counts are compared first, since the lengths given to memcmp come from `a` alone. */
int same_skin(const skin_arrays* a, const skin_arrays* b) {
  return a->vertex_count == b->vertex_count && a->corner_count == b->corner_count &&
         a->face_count == b->face_count && memcmp(a->xyz, b->xyz, 3 * a->vertex_count * sizeof(float)) == 0 &&
         memcmp(a->corners, b->corners, a->corner_count * sizeof(int32_t)) == 0;
}
