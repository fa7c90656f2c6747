/*
 * Loads a plug-in DLL in stages, each of which can refuse it with a reason, and wraps its entry
 * points so that a fault in them comes back as an error text. The file's headers are read first,
 * so a file of the wrong kind is turned away before any of its code runs. Then the module is
 * loaded, its four exports are resolved, the information record is fetched, and the name, bitmap
 * and description are taken from it. An early return leaves the cleanup to the destructor, which
 * goes by the members set so far.
 */
#include "host/PluginModule.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "host/ExceptionGuard.h"
#include "host/Text.h"

namespace tsxhost {

namespace {

// --- The module file --------------------------------------------------------------------------------

// Checks the PE headers: a 32-bit (i386) DLL. Gives "" or the reason.
std::wstring CheckModuleFile(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  if (!file) {
    return L"cannot be opened";
  }
  char dos[64] = {};
  if (!file.read(dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') {
    return L"is not a Windows module (no MZ header)";
  }
  // The DOS header holds the offset of the PE header at byte 60. The 24 bytes read there are the
  // 4-byte signature and the 20-byte file header, which puts the machine at 4 and the
  // characteristics at 4 + 18 = 22.
  uint32_t peOffset = 0;
  std::memcpy(&peOffset, dos + 60, 4);
  char pe[24] = {};
  if (!file.seekg(peOffset) || !file.read(pe, sizeof pe) || std::memcmp(pe, "PE\0\0", 4) != 0) {
    return L"is not a Windows module (no PE header)";
  }
  uint16_t machine = 0, characteristics = 0;
  std::memcpy(&machine, pe + 4, 2);
  std::memcpy(&characteristics, pe + 22, 2);
  if (machine != IMAGE_FILE_MACHINE_I386) {
    wchar_t text[96];
    std::swprintf(text, 96, L"is not a 32-bit module (machine 0x%04X, expected 0x014C for i386)", machine);
    return text;
  }
  if ((characteristics & IMAGE_FILE_DLL) == 0) {
    return L"is a program, not a DLL";
  }
  return L"";
}

// A text that fills its whole field has no terminating zero, so the length is bounded by the
// field's size.
std::wstring FromRecordText(const char* text, size_t size) {
  return FromAnsi(std::string(text, strnlen(text, size)));
}

// The context is the entry point itself, cast to a plain pointer by OnRightClick and Deactivate
// and cast back here.
void CallVoid(void* context) {
  reinterpret_cast<void(__cdecl*)()>(context)();
}

} // namespace

std::unique_ptr<PluginModule> PluginModule::Load(const std::wstring& path, std::wstring& error) {
  if (const std::wstring problem = CheckModuleFile(path); !problem.empty()) {
    error = path + L" " + problem + L".";
    return nullptr;
  }
  std::unique_ptr<PluginModule> plugin(new PluginModule);
  plugin->path_ = path;
  plugin->module_ = LoadLibraryW(path.c_str());
  if (plugin->module_ == nullptr) {
    error = path + L" cannot be loaded: " + SystemMessage(GetLastError());
    return nullptr;
  }
  // The host calls the entry points by ordinal; each must be the export of its name too.
  static const char* const Names[] = {"tsxGetData", "tsxOnLeftClick", "tsxDeactivate", "tsxOnRightClick"};
  FARPROC entries[4] = {};
  for (int ordinal = 1; ordinal <= 4; ++ordinal) {
    const FARPROC byOrdinal = GetProcAddress(plugin->module_, MAKEINTRESOURCEA(ordinal));
    const FARPROC byName = GetProcAddress(plugin->module_, Names[ordinal - 1]);
    const std::wstring name = FromAnsi(Names[ordinal - 1]);
    if (byName == nullptr) {
      error = path + L" lacks the entry point " + name + L" (ordinal " + std::to_wstring(ordinal) + L").";
    } else if (byOrdinal != byName) {
      error = path + L" exports " + name + L" under another ordinal than " + std::to_wstring(ordinal) + L".";
    }
    // The text doubles as the failure flag, so `error` must be empty when Load is called.
    if (!error.empty()) {
      return nullptr; // the destructor frees the module; no entry point has been called
    }
    entries[ordinal - 1] = byOrdinal;
  }
  plugin->getData_ = reinterpret_cast<GetDataFunction>(reinterpret_cast<void*>(entries[0]));
  plugin->onLeftClick_ = reinterpret_cast<LeftClickFunction>(reinterpret_cast<void*>(entries[1]));
  // Once this is set, the destructor calls tsxDeactivate. The refusals below therefore clear it
  // first, while those above find it still null.
  plugin->deactivate_ = reinterpret_cast<VoidFunction>(reinterpret_cast<void*>(entries[2]));
  plugin->onRightClick_ = reinterpret_cast<VoidFunction>(reinterpret_cast<void*>(entries[3]));

  // A zeroed record, with room after it: a plug-in that writes past byte 99 is caught at it.
  struct {
    PluginInfo record;
    unsigned char beyond[156];
  } info{};
  struct GetDataCall {
    GetDataFunction function;
    PluginInfo* record;
  } getData{plugin->getData_, &info.record};
  // The guard hands over a single pointer, so the function and its record travel in one struct and
  // the lambda captures nothing.
  if (!CallGuarded(
          [](void* context) {
            auto* call = static_cast<GetDataCall*>(context);
            call->function(call->record, 0);
          },
          &getData, L"tsxGetData", error)) {
    plugin->deactivate_ = nullptr; // an unusable plug-in is only freed
    error = path + L": " + error;
    return nullptr;
  }
  for (const unsigned char byte : info.beyond) {
    if (byte != 0) {
      plugin->deactivate_ = nullptr;
      error = path + L": tsxGetData wrote past the 100 bytes of the information record.";
      return nullptr;
    }
  }
  plugin->name_ = FromRecordText(info.record.Name, sizeof info.record.Name);
  plugin->maker_ = FromRecordText(info.record.Maker, sizeof info.record.Maker);
  if (plugin->name_.empty()) {
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path
    // becomes the name; "C:\plug\skin.tsx" gives "skin.tsx".
    plugin->name_ = path.substr(path.find_last_of(L"\\/") + 1);
  }
  // Loaded without LR_SHARED, so the handle is this object's own and the destructor has to delete
  // it.
  plugin->bitmap_ = static_cast<HBITMAP>(LoadImageW(plugin->module_, MAKEINTRESOURCEW(info.record.BitmapId),
                                                    IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
  const wchar_t* text = nullptr;
  // With a buffer size of 0, LoadStringW stores a pointer to the resource itself and returns its
  // length. That text need not end in a zero and lives only as long as the module, so it is copied
  // by length.
  const int length = LoadStringW(plugin->module_, info.record.StringId, reinterpret_cast<LPWSTR>(&text), 0);
  if (length > 0 && text != nullptr) {
    plugin->description_.assign(text, size_t(length));
  }
  return plugin;
}

// The order matters: tsxDeactivate needs the module's code still mapped, so FreeLibrary comes
// last.
PluginModule::~PluginModule() {
  if (module_ != nullptr && deactivate_ != nullptr) {
    std::wstring ignored; // a fault of the last call cannot be shown to anyone who could act on it
    Deactivate(ignored);
  }
  if (bitmap_ != nullptr) {
    DeleteObject(bitmap_);
  }
  if (module_ != nullptr) {
    FreeLibrary(module_);
  }
}

bool PluginModule::OnLeftClick(std::wstring& error) {
  struct Call {
    LeftClickFunction function;
    int32_t result;
  } call{onLeftClick_, 0};
  return CallGuarded(
      [](void* context) {
        auto* leftClick = static_cast<Call*>(context);
        leftClick->result = leftClick->function();
      },
      &call, L"tsxOnLeftClick", error);
}

bool PluginModule::OnRightClick(std::wstring& error) {
  return CallGuarded(&CallVoid, reinterpret_cast<void*>(onRightClick_), L"tsxOnRightClick", error);
}

// Needs a non-null deactivate_, which the destructor checks before it calls this.
bool PluginModule::Deactivate(std::wstring& error) {
  return CallGuarded(&CallVoid, reinterpret_cast<void*>(deactivate_), L"tsxDeactivate", error);
}

} // namespace tsxhost
