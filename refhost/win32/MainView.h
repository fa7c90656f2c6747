// MainView.h - the reference host's main view in tsxapi.dll: a real top-level window.
#ifndef VELDAMO_REFHOST_MAINVIEW_H
#define VELDAMO_REFHOST_MAINVIEW_H

#include <windows.h>

namespace refhost::win32 {

// Makes the window when there is none (on the calling thread) and gives it.
HWND CreateMainView();
// Destroys the window, if any; the windows it owns go with it.
void DestroyMainView();
// The window, 0 when there is none.
HWND MainViewWindow();

} // namespace refhost::win32

#endif
