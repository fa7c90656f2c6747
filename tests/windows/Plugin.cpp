/*
 * Finds the plug-in relative to the running program, loads it and resolves its entry points by
 * name. The entry point wrappers call through the stored pointers unchecked, so Load must have
 * returned true first.
 */
#include "tests/windows/Plugin.h"

#include <vector>

namespace {

std::wstring ExecutableFolder() {
  std::vector<wchar_t> path(MAX_PATH * 4);
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
  std::wstring full(path.data(), length);
  return full.substr(0, full.find_last_of(L'\\'));
}

// The build passes its folders as POSIX paths; under Wine the root of those is drive Z:.
std::string WinePath(std::string path) {
  // "/out/a.png" becomes "Z:\out\a.png"; a path without a leading slash only has its slashes
  // turned.
  if (!path.empty() && path[0] == '/')
    path = "Z:" + path;
  for (char& c : path)
    if (c == '/')
      c = '\\';
  return path;
}

template <class Function> Function Entry(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace

std::wstring PluginPath() {
  const std::wstring host = ExecutableFolder();
  // Cuts the last folder off: a program in C:\b\host gives C:\b\plugin\QD71203.tsx.
  return host.substr(0, host.find_last_of(L'\\')) + L"\\plugin\\QD71203.tsx";
}

std::string BuildOutputPath(const char* folder, const std::string& file) {
  return WinePath(std::string(folder) + "/" + file);
}

std::string ExamplePath(const std::string& file) {
  return WinePath(std::string(VELDAMO_EXAMPLES_DIR) + "/" + file);
}

bool Plugin::Load() {
  module_ = LoadLibraryW(PluginPath().c_str());
  if (!module_)
    return false;
  getData_ = Entry<GetDataFunction>(module_, "tsxGetData");
  onLeftClick_ = Entry<LeftClickFunction>(module_, "tsxOnLeftClick");
  deactivate_ = Entry<VoidFunction>(module_, "tsxDeactivate");
  onRightClick_ = Entry<VoidFunction>(module_, "tsxOnRightClick");
  // When an entry point is missing, module_ stays set, so Unload still frees the library.
  return getData_ && onLeftClick_ && deactivate_ && onRightClick_;
}

void Plugin::Unload() {
  if (module_)
    FreeLibrary(module_);
  // Clearing the handle makes a repeated Unload harmless, including the destructor's.
  module_ = nullptr;
  getData_ = nullptr;
  onLeftClick_ = nullptr;
  deactivate_ = nullptr;
  onRightClick_ = nullptr;
}
