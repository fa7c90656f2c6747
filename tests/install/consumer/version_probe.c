/* Tests for a function of a later version as a caller of the library does: at compile time with
 * VS_VERSION_NUMBER, at run time with vs_version_number(). Prints the version it found. */
#include <stdio.h>
#include <string.h>

#include <veldamo_skin.h>

int main(void) {
  size_t scenes = 1, outcomes = 1;
  if (vs_check_version(VS_ABI_VERSION) != VS_OK) {
    fprintf(stderr, "%s\n", vs_last_error());
    return 1;
  }
  if (vs_version_number() != VS_VERSION_NUMBER || strcmp(vs_version_string(), VS_VERSION_STRING) != 0) {
    fprintf(stderr, "the header says %s (%d), the library %s (%u)\n", VS_VERSION_STRING, VS_VERSION_NUMBER,
            vs_version_string(), (unsigned)vs_version_number());
    return 1;
  }
#if VS_VERSION_NUMBER >= 10100
  if (vs_version_number() >= 10100) {
    if (vs_live_handles(&scenes, &outcomes) != VS_OK || scenes != 0 || outcomes != 0) {
      fprintf(stderr, "vs_live_handles: %zu scenes, %zu outcomes live at start\n", scenes, outcomes);
      return 1;
    }
  }
#else
#error "the installed header is older than 1.1"
#endif
  printf("veldamo_skin %s (%u)\n", vs_version_string(), (unsigned)vs_version_number());
  return 0;
}
