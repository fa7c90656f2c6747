// TsxPlug.h - the plug-in's face to the host: exported entry points, and load and unload.
#ifndef VELDAMO_TSXPLUG_H
#define VELDAMO_TSXPLUG_H

#include <cstddef>
#include <cstdint>

#include "tsxapi/TsxApi.h"

// The record that tsxGetData fills, in the host's memory (at least 100 bytes).
struct PluginInfo {
  char Name[32];     // NUL-terminated
  char Maker[64];    // NUL-terminated
  uint16_t BitmapId; // little-endian, as the host reads it on x86
  uint16_t StringId;
};
static_assert(sizeof(PluginInfo) == 100 && offsetof(PluginInfo, BitmapId) == 96, "the host's record layout");

// Set by the unload step; from then on tsxDeactivate does nothing.
extern bool Unloading;

extern "C" {
void TSXAPI tsxGetData(PluginInfo* info, uint32_t unused);
int32_t TSXAPI tsxOnLeftClick(void);
void TSXAPI tsxDeactivate(void);
void TSXAPI tsxOnRightClick(void);
}

#endif
