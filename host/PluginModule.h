// PluginModule.h - one trueSpace plug-in loaded as the host loads it: the module, its four entry points
// by ordinal (checked against their names), its information record and the resources the record names.
#ifndef VELDAMO_HOST_PLUGINMODULE_H
#define VELDAMO_HOST_PLUGINMODULE_H

#include <cstdint>
#include <memory>
#include <string>

#include <windows.h>

#include "tsxapi/TsxApi.h"

namespace tsxhost {

class PluginModule {
public:
  // Loads the plug-in at `path`. Gives nullptr, with the reason in `error`, for a file that is no 32-bit
  // DLL, that cannot be loaded, that lacks an entry point or exports it under another ordinal, or whose
  // tsxGetData faults; the module is then freed again.
  static std::unique_ptr<PluginModule> Load(const std::wstring& path, std::wstring& error);
  // Calls tsxDeactivate, then frees the module (its unload step runs).
  ~PluginModule();
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  const std::wstring& Path() const { return path_; }
  const std::wstring& Name() const { return name_; }
  const std::wstring& Maker() const { return maker_; }
  // String StringId of the module, "" when it has none.
  const std::wstring& Description() const { return description_; }
  // Bitmap BitmapId of the module, owned by this object; nullptr when it has none.
  HBITMAP Bitmap() const { return bitmap_; }

  // The entry points. Each gives false, with a description in `error`, when the call raised a
  // structured exception (an access violation, for instance) or a C++ exception that left the plug-in;
  // the host goes on.
  bool OnLeftClick(std::wstring& error);
  bool OnRightClick(std::wstring& error);
  bool Deactivate(std::wstring& error);

private:
  PluginModule() = default;

  using GetDataFunction = void(__cdecl*)(PluginInfo*, uint32_t);
  using LeftClickFunction = int32_t(__cdecl*)();
  using VoidFunction = void(__cdecl*)();

  std::wstring path_, name_, maker_, description_;
  HMODULE module_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  GetDataFunction getData_ = nullptr;
  LeftClickFunction onLeftClick_ = nullptr;
  VoidFunction deactivate_ = nullptr;
  VoidFunction onRightClick_ = nullptr;
};

} // namespace tsxhost

#endif
