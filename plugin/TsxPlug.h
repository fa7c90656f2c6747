// TsxPlug.h - the plug-in's face to the host: exported entry points, load and unload, and the base
// class of the plug-in's windows.
#ifndef VELDAMO_TSXPLUG_H
#define VELDAMO_TSXPLUG_H

#include <cstdint>

#include "Form.h"
#include "TsxApi.h"

// The record that tsxGetData fills, in the host's memory (at least 100 bytes).
struct PluginInfo {
  char Name[32];     // NUL-terminated
  char Maker[64];    // NUL-terminated
  uint16_t BitmapId; // little-endian, as the host reads it on x86
  uint16_t StringId;
};
static_assert(sizeof(PluginInfo) == 100 && offsetof(PluginInfo, BitmapId) == 96, "the host's record layout");

// Base of every plug-in window: each time the window is made, it is made owned by the host's main view.
class TTsxFormBase : public toolkit::TForm {
public:
  using TForm::TForm;

  // Shows the window and brings it to the front; gives 0.
  virtual int32_t PlugLeftClick();
  // Hides the window.
  virtual void PlugDeactivate();
  // Does nothing.
  virtual void PlugRightClick();

protected:
  // The toolkit's parameters, with the owner asked anew from the host every time.
  void CreateParams(toolkit::TCreateParams& params) override;
};

// Set by the unload step; from then on tsxDeactivate does nothing.
extern bool Unloading;

extern "C" {
void TSXAPI tsxGetData(PluginInfo* info, uint32_t unused);
int32_t TSXAPI tsxOnLeftClick(void);
void TSXAPI tsxDeactivate(void);
void TSXAPI tsxOnRightClick(void);
}

#endif
