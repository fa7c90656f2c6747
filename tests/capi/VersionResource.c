/* The Windows library's version resource, read as Windows reads it from the file: the header's version
 * (which a test of the release checks against the project's) and the library's names. Exits 1 on any
 * difference, naming it. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "capi/veldamo_skin.h"

static int failures = 0;

/* `value` stays NULL when the query finds no such string, and the message then prints "(none)".
   The key names one language and code page block, so strings stored under another block count as
   missing. */
static void expect_text(const char* info, const char* name, const char* expected) {
  char key[128];
  char* value = NULL;
  UINT length = 0;
  snprintf(key, sizeof key, "\\StringFileInfo\\040904B0\\%s", name);
  if (!VerQueryValueA(info, key, (void**)&value, &length) || strcmp(value, expected) != 0) {
    fprintf(stderr, "%s: \"%s\", expected \"%s\"\n", name, value != NULL ? value : "(none)", expected);
    ++failures;
  }
}

int main(void) {
  char path[MAX_PATH];
  DWORD ignored = 0;
  static char info[8192];
  VS_FIXEDFILEINFO* fixed = NULL;
  UINT length = 0;
  /* GetModuleHandleA finds only a library already loaded into this process, so the path taken from
     it is that of the file in use. */
  HMODULE library = GetModuleHandleA("veldamo_skin.dll");
  if (library == NULL || vs_abi_version() != VS_ABI_VERSION ||
      GetModuleFileNameA(library, path, MAX_PATH) == 0) {
    fprintf(stderr, "veldamo_skin.dll is not loaded\n");
    return 1;
  }
  /* A size of 0 means there is no version data, and one above 8192 would not fit the buffer. The
     later queries return pointers into `info`, so it must stay unchanged while they are used. */
  if (GetFileVersionInfoSizeA(path, &ignored) == 0 || GetFileVersionInfoSizeA(path, &ignored) > sizeof info ||
      !GetFileVersionInfoA(path, 0, sizeof info, info)) {
    fprintf(stderr, "%s has no version resource\n", path);
    return 1;
  }
  /* Each half packs two 16-bit numbers: version 1.2.3 gives 0x00010002 and 0x00030000, so the
     lowest word must be 0. */
  if (!VerQueryValueA(info, "\\", (void**)&fixed, &length) ||
      fixed->dwFileVersionMS != (DWORD)((VS_VERSION_MAJOR << 16) | VS_VERSION_MINOR) ||
      fixed->dwFileVersionLS != (DWORD)(VS_VERSION_PATCH << 16) ||
      fixed->dwProductVersionMS != fixed->dwFileVersionMS || fixed->dwFileType != VFT_DLL) {
    fprintf(stderr, "the fixed version is not the header's %s\n", VS_VERSION_STRING);
    ++failures;
  }
  expect_text(info, "FileVersion", VS_VERSION_STRING);
  expect_text(info, "ProductVersion", VS_VERSION_STRING);
  expect_text(info, "ProductName", "VELDAMO-RIX");
  expect_text(info, "FileDescription", "VELDAMO-RIX skin library");
  expect_text(info, "OriginalFilename", "veldamo_skin.dll");
  return failures == 0 ? 0 : 1;
}
