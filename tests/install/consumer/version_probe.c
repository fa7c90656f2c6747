/* Tests for a function of a later version as a caller of the library does: at compile time with
 * VS_VERSION_NUMBER, at run time with vs_version_number(). Prints the version it found. */
#include <stdio.h>
#include <string.h>

#include <veldamo_skin.h>

int main(void) {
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
    /* 1.1 added VS_ERR_NOT_FOUND and vs_last_system_error, 0 before any failure. */
    if (vs_last_system_error() != 0 || strcmp(vs_status_name(VS_ERR_NOT_FOUND), "VS_ERR_NOT_FOUND") != 0) {
      fprintf(stderr, "the 1.1 functions are not what the header says\n");
      return 1;
    }
  }
#else
#error "the installed header is older than 1.1"
#endif
  printf("veldamo_skin %s (%u)\n", vs_version_string(), (unsigned)vs_version_number());
  return 0;
}
