/*
 * Puts up the file dialogs and passes the chosen paths to the reference host, which does the
 * reading and writing. Paths are wide strings here and become UTF-8 just before each host call.
 * The host's zero-for-success results and UTF-8 messages are turned into a bool and a wide `error`
 * in one shared helper. No state is kept between calls.
 */
#include "host/FileCommands.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "host/OwnedWindows.h"
#include "host/Text.h"
#include "refhost/win32/RefHostHooks.h"

namespace tsxhost {

namespace {

// Ignores case by ordinal comparison, so the locale has no say: "A.OBJ" against ".obj" compares
// from offset 5 - 4 = 1 and matches.
bool EndsWith(const std::wstring& text, const std::wstring& ending) {
  // Without this the start offset below would wrap round for a text shorter than the ending.
  if (text.size() < ending.size()) {
    return false;
  }
  return CompareStringOrdinal(text.c_str() + text.size() - ending.size(), int(ending.size()), ending.c_str(),
                              int(ending.size()), TRUE) == CSTR_EQUAL;
}

// `call` gets a zeroed buffer and its size; a failure that writes nothing thus gives an empty
// message. On success `error` keeps its old value.
template <class Call> bool Reported(Call call, std::wstring& error) {
  char text[2048] = {};
  if (call(text, int32_t(sizeof text)) == 0) {
    return true;
  }
  error = FromUtf8(text);
  return false;
}

} // namespace

std::optional<std::wstring> AskForFile(HWND owner, FileKind kind, const std::wstring& folder,
                                       const std::wstring& name) {
  struct Dialog {
    const wchar_t* title;
    const wchar_t* filter; // pairs of NUL-terminated texts
    const wchar_t* extension;
    bool save;
  };
  // Indexed by FileKind, so the rows must keep the enum's order: ObjToExport is 3 and takes the
  // fourth row. Each filter's written last \0 and the literal's own NUL form the double NUL that
  // ends the list.
  static const Dialog Dialogs[] = {
      {L"Open scene", L"Scene files (*.json)\0*.json\0All files\0*.*\0", L"json", false},
      {L"Open OBJ sections", L"OBJ files (*.obj)\0*.obj\0All files\0*.*\0", L"obj", false},
      {L"Save scene as", L"Scene files (*.json)\0*.json\0All files\0*.*\0", L"json", true},
      {L"Export selection as OBJ", L"OBJ files (*.obj)\0*.obj\0All files\0*.*\0", L"obj", true},
      {L"Load plug-in", L"trueSpace plug-ins (*.tsx)\0*.tsx\0DLLs (*.dll)\0*.dll\0All files\0*.*\0", L"tsx",
       false},
  };
  const Dialog& dialog = Dialogs[int(kind)];
  std::vector<wchar_t> path(32768, L'\0');
  // At most 32767 characters are copied, which leaves the last NUL in place; a longer name is cut.
  std::copy(name.begin(), name.begin() + std::ptrdiff_t(std::min(name.size(), path.size() - 1)),
            path.begin());
  OPENFILENAMEW open{};
  open.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  open.lStructSize = sizeof open;
  open.hwndOwner = owner;
  open.lpstrFilter = dialog.filter;
  open.lpstrFile = path.data();
  open.nMaxFile = DWORD(path.size());
  open.lpstrTitle = dialog.title;
  open.lpstrDefExt = dialog.extension;
  open.Flags = OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
               (dialog.save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  // Lives until the return, so it spans the whole dialog.
  const OwnedWindowsDisabled modal(owner);
  const BOOL chosen = dialog.save ? GetSaveFileNameW(&open) : GetOpenFileNameW(&open);
  // Zero stands for a cancel and for a dialog that failed alike.
  if (!chosen) {
    return std::nullopt;
  }
  return std::wstring(path.data());
}

bool OpenSceneFile(const std::wstring& path, std::wstring& error) {
  const std::string file = ToUtf8(path);
  if (EndsWith(path, L".obj")) {
    return Reported(
        [&](char* text, int32_t size) { return refhostLoadObjSectionsFile(file.c_str(), text, size); },
        error);
  }
  return Reported([&](char* text, int32_t size) { return refhostLoadSceneFile(file.c_str(), text, size); },
                  error);
}

bool SaveSceneFile(const std::wstring& path, std::wstring& error) {
  const std::string file = ToUtf8(path);
  return Reported([&](char* text, int32_t size) { return refhostSaveSceneFile(file.c_str(), text, size); },
                  error);
}

bool ExportSelectionObj(const std::wstring& path, std::wstring& error) {
  const TsxHandle selection = refhostSelection();
  RefhostNodeInfo info{};
  // The order matters: `info` is read only once the node query has returned 0.
  if (selection == 0 || refhostNodeInfo(selection, &info, nullptr, 0) != 0 ||
      info.type != ObjTypePolyhedron) {
    error = L"Select a polyhedron to export it as OBJ.";
    return false;
  }
  const std::string file = ToUtf8(path);
  return Reported(
      [&](char* text, int32_t size) { return refhostWriteObjFile(selection, file.c_str(), text, size); },
      error);
}

} // namespace tsxhost
