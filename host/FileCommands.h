// FileCommands.h - the file menu's work: asking for a file, and opening, saving and exporting through the
// reference host's readers and writers. Each gives false with a message that names the file and the
// problem; a scene that cannot be read leaves the current scene as it was.
#ifndef VELDAMO_HOST_FILECOMMANDS_H
#define VELDAMO_HOST_FILECOMMANDS_H

#include <optional>
#include <string>

#include <windows.h>

namespace tsxhost {

enum class FileKind { Scene, ObjSections, SceneToSave, ObjToExport, Plugin };

// The file the user picks in the common file dialog, nothing when the dialog is cancelled. The dialog
// starts in `folder` ("" for the system's choice) with `name` filled in.
std::optional<std::wstring> AskForFile(HWND owner, FileKind kind, const std::wstring& folder = L"",
                                       const std::wstring& name = L"");

// A scene file, or the sections of an OBJ file (by its extension).
bool OpenSceneFile(const std::wstring& path, std::wstring& error);
bool SaveSceneFile(const std::wstring& path, std::wstring& error);
// The selected polyhedron as OBJ, as tsxskin --obj writes a skin.
bool ExportSelectionObj(const std::wstring& path, std::wstring& error);

} // namespace tsxhost

#endif
