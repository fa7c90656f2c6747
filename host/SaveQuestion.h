// SaveQuestion.h - the question a modeller asks before it drops a changed scene (another scene opened,
// the host closed): save the changes, drop them, or go back.
#ifndef VELDAMO_HOST_SAVEQUESTION_H
#define VELDAMO_HOST_SAVEQUESTION_H

#include <string>

#include <windows.h>

namespace tsxhost {

enum class SaveAnswer { Save, DontSave, Cancel };

// A message box owned by `owner` with the buttons "Save", "Don't save" and "Cancel" (Escape); `scene`
// names the scene ("" for one never saved).
SaveAnswer AskToSave(HWND owner, const std::wstring& scene);

} // namespace tsxhost

#endif
