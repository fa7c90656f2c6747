/* SkinFiles.c - the Skin command through the C interface alone on scene files or OBJ sections, with and
 * without "Apply Rotation of Axes", for comparing with tsxskin:
 *   capi_skin_files OUT_FOLDER [--tubes] SCENE...
 * For each SCENE (named NAME without its folder and extension) and each option (SUFFIX "" or "-axes"), it
 * writes OUT_FOLDER/NAME SUFFIX.obj when the command made a skin, and otherwise OUT_FOLDER/NAME SUFFIX.txt
 * holding the command's message, as tsxskin shows it ("error: TEXT"); a file the readers refuse
 * (VS_ERR_READ) gives OUT_FOLDER/NAME SUFFIX.unreadable with the reader's message. With --tubes it also
 * writes tube
 * scenes of every ring size from 3 to 64 and of 101, 360 and 1001 as OUT_FOLDER/tube-R.json and skins them
 * the same way: the cylinder the host builds has a point at every angle 2 pi m / R, and the skin's start
 * positions depend on them to the last bit. Exit status 0 when every call of the library went through, 3
 * otherwise, 64 on wrong usage. */
#include <stdio.h>
#include <string.h>

#include "capi/veldamo_skin.h"
#include "tests/capi/TestScenes.h"

static int failed(const char* scene, const char* what, int32_t status) {
  fprintf(stderr, "capi_skin_files: %s: %s: %s: %s\n", scene, what, vs_status_name(status), vs_last_error());
  return 3;
}

/* OUT_FOLDER/NAME SUFFIX EXTENSION for the scene file `path`. */
static void output_path(char* out, size_t size, const char* folder, const char* path, const char* suffix,
                        const char* extension) {
  const char* name = path;
  for (const char* c = path; *c; ++c)
    if (*c == '/' || *c == '\\')
      name = c + 1;
  const char* dot = strrchr(name, '.');
  const int length = dot ? (int)(dot - name) : (int)strlen(name);
  snprintf(out, size, "%s/%.*s%s%s", folder, length, name, suffix, extension);
}

static int skin_one(const char* folder, const char* path, uint32_t flags) {
  const char* suffix = flags ? "-axes" : "";
  char out[2048];
  vs_scene scene = VS_NO_SCENE;
  vs_outcome outcome = VS_NO_OUTCOME;
  int32_t status, result = 0;
  const char* message = "";
  /* Nothing of an earlier run may pass for this one's. */
  output_path(out, sizeof out, folder, path, suffix, ".obj");
  remove(out);
  output_path(out, sizeof out, folder, path, suffix, ".txt");
  remove(out);
  output_path(out, sizeof out, folder, path, suffix, ".unreadable");
  remove(out);
  if ((status = vs_scene_read_file(path, &scene)) == VS_ERR_READ) {
    FILE* file = fopen(out, "wb");
    if (file == NULL || fprintf(file, "%s\n", vs_last_error()) < 0 || fclose(file) != 0) {
      fprintf(stderr, "capi_skin_files: cannot write %s\n", out);
      return 3;
    }
    return 0;
  }
  if (status != VS_OK)
    return failed(path, "read", status);
  status = vs_skin(scene, flags, &outcome);
  vs_scene_free(scene);
  if (status != VS_OK)
    return failed(path, "skin", status);
  if ((status = vs_outcome_result(outcome, &result, NULL)) == VS_OK)
    status = vs_outcome_message(outcome, &message);
  if (status == VS_OK && result == VS_SKIN_MADE) {
    output_path(out, sizeof out, folder, path, suffix, ".obj");
    status = vs_outcome_write_obj(outcome, out);
  } else if (status == VS_OK) {
    FILE* file;
    output_path(out, sizeof out, folder, path, suffix, ".txt");
    file = fopen(out, "wb");
    if (file == NULL || fprintf(file, "error: %s\n", message) < 0 || fclose(file) != 0) {
      fprintf(stderr, "capi_skin_files: cannot write %s\n", out);
      vs_outcome_free(outcome);
      return 3;
    }
  }
  vs_outcome_free(outcome);
  return status == VS_OK ? 0 : failed(path, "outcome", status);
}

/* Writes the tube of `ring` vertices per section as a scene file, which it then skins. */
static int skin_tube(const char* folder, uint32_t ring) {
  char path[2048];
  vs_scene scene = VS_NO_SCENE;
  int32_t status;
  snprintf(path, sizeof path, "%s/tube-%u.json", folder, (unsigned)ring);
  if ((status = make_tube(&scene, 3, ring, 0.37f)) != VS_OK ||
      (status = vs_scene_write_file(scene, path)) != VS_OK) {
    vs_scene_free(scene);
    return failed(path, "tube", status);
  }
  vs_scene_free(scene);
  return skin_one(folder, path, 0) != 0 || skin_one(folder, path, VS_APPLY_AXES_ROTATION) != 0 ? 3 : 0;
}

int main(int argc, char** argv) {
  static const uint32_t large_rings[] = {101, 360, 1001};
  int32_t status;
  int exit_status = 0, first = 2;
  if (argc < 3) {
    fprintf(stderr, "usage: capi_skin_files OUT_FOLDER [--tubes] SCENE...\n");
    return 64;
  }
  if ((status = vs_check_version(VS_ABI_VERSION)) != VS_OK)
    return failed("-", "version", status);
  if (strcmp(argv[2], "--tubes") == 0) {
    ++first;
    for (uint32_t ring = 3; ring <= 64; ++ring)
      exit_status |= skin_tube(argv[1], ring);
    for (size_t i = 0; i < sizeof large_rings / sizeof large_rings[0]; ++i)
      exit_status |= skin_tube(argv[1], large_rings[i]);
  }
  for (int i = first; i < argc; ++i) {
    if (skin_one(argv[1], argv[i], 0) != 0)
      exit_status = 3;
    if (skin_one(argv[1], argv[i], VS_APPLY_AXES_ROTATION) != 0)
      exit_status = 3;
  }
  return exit_status;
}
