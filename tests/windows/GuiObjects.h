// GuiObjects.h - the USER and GDI objects of this process, and those that a window holds.
//
// Windows counts both kinds per process (GetGuiResources). Wine does not: its GetGuiResources gives 0
// with ERROR_CALL_NOT_IMPLEMENTED. There the GDI objects are counted in Wine's own handle table, which
// lies in the process's memory, and the count is trusted only once it has seen objects made for the
// purpose come and go. USER objects have no such table within reach: the windows of the process are
// counted instead, and an icon that leaks still shows among the GDI objects, as its pictures are bitmaps.
#ifndef VELDAMO_TESTS_WINDOWS_GUI_OBJECTS_H
#define VELDAMO_TESTS_WINDOWS_GUI_OBJECTS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

struct ObjectCount {
  std::optional<uint32_t> value; // none: this system cannot count them
  std::string source;            // how they were counted, or why they cannot be
};

// The process's USER objects, as GetGuiResources gives them.
ObjectCount CountUserObjects();
// The process's GDI objects: GetGuiResources, else Wine's handle table.
ObjectCount CountGdiObjects();
// The windows of this process, top-level ones (hidden ones too) and all their descendants.
size_t CountProcessWindows();

// What a window and its children show of their own: fonts and pictures (GDI objects) and the icons of
// the title bar.
struct WindowGraphics {
  std::vector<HGDIOBJ> gdiObjects;
  std::vector<HICON> icons;
  bool Empty() const { return gdiObjects.empty() && icons.empty(); }
};
WindowGraphics GraphicsOf(HWND window);
// Those of `graphics` that still exist.
WindowGraphics StillExisting(const WindowGraphics& graphics);

#endif
