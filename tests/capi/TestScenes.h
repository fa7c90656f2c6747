/* TestScenes.h - small scenes the C interface's tests build node by node. */
#ifndef VELDAMO_TESTS_CAPI_TESTSCENES_H
#define VELDAMO_TESTS_CAPI_TESTSCENES_H

#include "capi/veldamo_skin.h"

/* A group "Tube" (selected, its axes at (1, 2, 3)) of `sections` rings of `ring` vertices each, ring s a
 * regular polygon of radius 1 + s / 10 turned by s * `twist` radians at z = s; the rings after the first
 * lie in a sub-group "Upper" of the group. VS_OK, or the status of the first call that failed. */
int32_t make_tube(vs_scene* out_scene, uint32_t sections, uint32_t ring, float twist);

/* The arrays of one skin, compared whole. */
typedef struct {
  const float* xyz;
  size_t vertex_count;
  const int32_t* corners;
  size_t corner_count;
  size_t face_count;
} skin_arrays;

/* The skin of an outcome; VS_ERR_NO_SKIN when it holds none. */
int32_t skin_arrays_of(vs_outcome outcome, skin_arrays* out);
/* 1 when both skins hold the same bits. */
int same_skin(const skin_arrays* a, const skin_arrays* b);

#endif
