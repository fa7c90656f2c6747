#include "plugin/TsxPlug.h"

#include <cstring>

#include <windows.h>

#include "plugin/resource.h"
#include "skin/SkinCommand.h"
#include "toolkit/Application.h"
#include "ui/TsxAbout.h"
#include "ui/TsxMain.h"

bool Unloading = false;

namespace {

// The x87 control word the host runs under: every exception masked (bits 0-5), 64-bit significand
// (bits 8-9 = 3), round to nearest (bits 10-11 = 0), infinity control (bit 12).
constexpr uint16_t HostControlWord = 0x133F;

// Loads the control word itself; a runtime's abstract mask (_control87) would not set bit 12.
void LoadX87ControlWord(uint16_t word) {
  asm volatile("fldcw %0" : : "m"(word));
}

// A test switch: with VELDAMO_FORCE_X87=1 in the environment of the process that loads the library, the
// skin builder's x87 build runs even where the processor has SSE2, so that it can be tried on any
// machine. Read from the process's environment itself, as it stands when the library is loaded.
bool X87BuildForced() {
  char value[2];
  return GetEnvironmentVariableA("VELDAMO_FORCE_X87", value, sizeof value) == 1 && value[0] == '1';
}

void LoadStep() {
  LoadX87ControlWord(HostControlWord);
  // Once, before the first command: the SSE2 build where the processor runs it, else the x87 build,
  // which computes under the control word just set.
  skin::SelectSkinBuild(skin::ProcessorHasSse2() && !X87BuildForced() ? skin::SkinBuild::Sse2
                                                                      : skin::SkinBuild::X87);
}

void UnloadStep() {
  Unloading = true;
}

// Copies a text with its NUL and nothing else of the field.
template <size_t FieldSize, size_t TextSize>
void CopyText(char (&field)[FieldSize], const char (&text)[TextSize]) {
  static_assert(TextSize <= FieldSize, "the text must fit its field");
  std::memcpy(field, text, TextSize);
}

// The entry points are called by the host: no exception may pass into it. One that leaves a window
// operation is shown as the toolkit shows one that leaves a window event.
template <class Work> auto Guarded(Work work, decltype(work()) onFailure) noexcept {
  try {
    return work();
  } catch (...) {
    if (toolkit::Application())
      toolkit::Application()->HandleException();
    return onFailure;
  }
}

} // namespace

extern "C" {

void TSXAPI tsxGetData(PluginInfo* info, uint32_t /*unused*/) {
  CopyText(info->Name, "VELDAMO-RIX");
  CopyText(info->Maker, "Studio PELMORA");
  info->BitmapId = IDB_PLUGIN;
  info->StringId = IDS_PLUGIN;
}

int32_t TSXAPI tsxOnLeftClick(void) {
  return Guarded(
      [] {
        if (!TsxMainForm)
          TsxMainForm = &toolkit::Application()->CreateForm<TTsxMainForm>();
        return TsxMainForm->PlugLeftClick();
      },
      int32_t(0));
}

void TSXAPI tsxDeactivate(void) {
  if (Unloading)
    return;
  Guarded(
      [] {
        if (TsxMainForm)
          TsxMainForm->PlugDeactivate();
        return 0;
      },
      0);
}

void TSXAPI tsxOnRightClick(void) {
  Guarded(
      [] {
        if (!TsxAboutForm)
          TsxAboutForm = &toolkit::Application()->CreateForm<TTsxAboutForm>();
        TsxAboutForm->Show();
        if (TsxMainForm)
          TsxMainForm->PlugRightClick();
        return 0;
      },
      0);
}

} // extern "C"

// Runs under the loader lock: no window is made or touched at load, and at process exit (reserved
// set) the windows are left alone, since their thread or the host's modules may already be gone.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  switch (reason) {
  case DLL_PROCESS_ATTACH:
    DisableThreadLibraryCalls(module);
    try {
      toolkit::InitializeToolkit(module);
    } catch (...) {
      return FALSE;
    }
    LoadStep();
    break;
  case DLL_PROCESS_DETACH:
    UnloadStep();
    // FreeLibrary: the toolkit's shutdown destroys the windows and unregisters their classes, so the
    // library can be loaded again in this process.
    toolkit::FinalizeToolkit(reserved == nullptr);
    break;
  }
  return TRUE;
}
