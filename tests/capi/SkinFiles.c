/* SkinFiles.c - the Skin command through the C interface alone on scene files or OBJ sections, with and
 * without "Apply Rotation of Axes", for comparing with tsxskin:
 *   capi_skin_files OUT_FOLDER SCENE...
 * For each SCENE (named NAME without its folder and extension) and each option (SUFFIX "" or "-axes"), it
 * writes OUT_FOLDER/NAME SUFFIX.obj when the command made a skin, and otherwise OUT_FOLDER/NAME SUFFIX.txt
 * holding the command's message, as tsxskin shows it ("error: TEXT"). Exit status 0 when every call of the
 * library went through, 3 otherwise, 64 on wrong usage. */
#include <stdio.h>
#include <string.h>

#include "capi/veldamo_skin.h"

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
  vs_scene scene = 0;
  vs_outcome outcome = 0;
  int32_t status, result = 0;
  const char* message = "";
  /* Nothing of an earlier run may pass for this one's. */
  output_path(out, sizeof out, folder, path, suffix, ".obj");
  remove(out);
  output_path(out, sizeof out, folder, path, suffix, ".txt");
  remove(out);
  if ((status = vs_scene_read_file(path, &scene)) != VS_OK)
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

int main(int argc, char** argv) {
  int32_t status;
  int exit_status = 0;
  if (argc < 3) {
    fprintf(stderr, "usage: capi_skin_files OUT_FOLDER SCENE...\n");
    return 64;
  }
  if ((status = vs_check_version(VS_ABI_VERSION)) != VS_OK)
    return failed("-", "version", status);
  for (int i = 2; i < argc; ++i) {
    if (skin_one(argv[1], argv[i], 0) != 0)
      exit_status = 3;
    if (skin_one(argv[1], argv[i], VS_APPLY_AXES_ROTATION) != 0)
      exit_status = 3;
  }
  return exit_status;
}
