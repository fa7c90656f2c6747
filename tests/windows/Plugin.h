// Plugin.h - QD71203.tsx loaded by file name, as trueSpace loads it, with its four entry points.
#ifndef VELDAMO_TESTS_WINDOWS_PLUGIN_H
#define VELDAMO_TESTS_WINDOWS_PLUGIN_H

#include <cstdint>
#include <string>

#include <windows.h>

#include "tsxapi/TsxApi.h"

// The plug-in's file: plugin\QD71203.tsx of the build folder, beside the host folder of this program.
std::wstring PluginPath();
// A folder of the build named by the build (screenshots, skin output), in the Wine form of its path.
std::string BuildOutputPath(const char* folder, const std::string& file);
// A file of the source tree's examples folder, in the Wine form of its path.
std::string ExamplePath(const std::string& file);

class Plugin {
public:
  using GetDataFunction = void(__cdecl*)(PluginInfo*, uint32_t);
  using LeftClickFunction = int32_t(__cdecl*)();
  using VoidFunction = void(__cdecl*)();

  Plugin() = default;
  ~Plugin() { Unload(); }
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  // Loads the library and looks its entry points up by name; false (with GetLastError) on failure.
  bool Load();
  // FreeLibrary, when loaded.
  void Unload();
  HMODULE Module() const { return module_; }

  void GetData(PluginInfo* info, uint32_t value) const { getData_(info, value); }
  int32_t OnLeftClick() const { return onLeftClick_(); }
  void Deactivate() const { deactivate_(); }
  void OnRightClick() const { onRightClick_(); }
  VoidFunction DeactivateFunction() const { return deactivate_; }

private:
  HMODULE module_ = nullptr;
  GetDataFunction getData_ = nullptr;
  LeftClickFunction onLeftClick_ = nullptr;
  VoidFunction deactivate_ = nullptr;
  VoidFunction onRightClick_ = nullptr;
};

#endif
