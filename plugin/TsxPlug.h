// TsxPlug.h - the plug-in's face to the host: exported entry points, and load and unload.
#ifndef VELDAMO_TSXPLUG_H
#define VELDAMO_TSXPLUG_H

#include <cstdint>

#include "tsxapi/TsxApi.h"

// Set by the unload step; from then on tsxDeactivate does nothing.
extern bool Unloading;

extern "C" {
void TSXAPI tsxGetData(PluginInfo* info, uint32_t unused);
int32_t TSXAPI tsxOnLeftClick(void);
void TSXAPI tsxDeactivate(void);
void TSXAPI tsxOnRightClick(void);
}

#endif
