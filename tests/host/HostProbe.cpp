// HostProbe.exe: reads windows for the host tests, which drive tsxhost with real pointer and keyboard
// input from outside Wine. One command per line on standard input, one answer line on standard output:
//   window CLASS TITLE          a visible top-level window: "HWND LEFT TOP RIGHT BOTTOM", or "none"
//   child HWND CLASS TEXT       a visible window inside HWND, the same answer
//   owner HWND                  its owner window, 0 for none
//   client HWND                 the screen rectangle of its client area: "0 LEFT TOP RIGHT BOTTOM"
//   text HWND                   its text
//   checked HWND                a check box's state: 0 or 1
//   enabled HWND                whether the window takes input: 0 or 1
//   focus HWND                  the window with the keyboard focus in HWND's thread, 0 for none
//   send HWND MESSAGE WPARAM    sends the message (numbers) and waits until it is handled: its result
//   drop HWND PATH              drops the file on the window as the shell does (WM_DROPFILES): "dropped"
//   itemtext HWND ID            the text of a dialog's control (a message box's text has id 65535)
//   treeitems HWND              the labels of a tree view's items, in order, separated by " | "
//   treeitem HWND PREFIX        the screen rectangle of the first tree item whose label begins so
//   treeselected HWND           the label of the selected tree item, "" for none
//   statustext HWND PART        a status bar part's text (an owner-drawn part's too)
//   statuspart HWND PART        the screen rectangle of a status bar part: "0 LEFT TOP RIGHT BOTTOM"
//   statustip HWND PART         a status bar part's tooltip text
//   statuscolour HWND PART      the colour that covers most of that part on the screen: "R G B"
//   pixels HWND PATH            the screen under the window's client area, written to PATH as a 32-bit
//                               width, a 32-bit height (little-endian) and then R, G, B bytes row by row
//                               from the top: "saved" or "failed"
//   screenshot HWND PATH        the screen under the window as PNG: "saved" or "failed"
// Arguments are separated by tabs, so that titles and texts may hold spaces; "*" matches anything.
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "host/Text.h"
#include "tests/windows/Screenshot.h"

namespace {

std::wstring Wide(const std::string& text) {
  return tsxhost::FromUtf8(text);
}

// An answer is one line: line breaks and tabs in a text become spaces.
std::string Narrow(const std::wstring& text) {
  std::string narrow = tsxhost::ToUtf8(text);
  for (char& c : narrow) {
    if (c == '\n' || c == '\r' || c == '\t') {
      c = ' ';
    }
  }
  return narrow;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

std::wstring TextOf(HWND window) {
  // WM_GETTEXT is marshalled between processes by the system, so it reads another program's controls.
  std::vector<wchar_t> text(8192, L'\0');
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), LPARAM(text.data()), SMTO_ABORTIFHUNG, 2000, nullptr);
  return text.data();
}

bool Matches(const std::wstring& pattern, const std::wstring& value) {
  return pattern == L"*" || pattern == value;
}

std::string Rect(HWND window) {
  if (window == nullptr) {
    return "none";
  }
  RECT rect{};
  GetWindowRect(window, &rect);
  char text[96];
  std::snprintf(text, sizeof text, "%lu %ld %ld %ld %ld",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window)), rect.left, rect.top,
                rect.right, rect.bottom);
  return text;
}

struct Search {
  std::wstring className, text;
  HWND found = nullptr;
};

BOOL CALLBACK Visit(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  if (IsWindowVisible(window) && Matches(search->className, ClassOf(window)) &&
      Matches(search->text, TextOf(window))) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND Handle(const std::string& text) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoul(text.c_str(), nullptr, 10)));
}

// Memory inside the process of another program's window, for the messages that pass pointers.
class RemoteBuffer {
public:
  RemoteBuffer(HWND window, size_t size) : size_(size) {
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
    if (process_ != nullptr) {
      address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
  }
  ~RemoteBuffer() {
    if (address_ != nullptr && !kept_) {
      VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    }
    if (process_ != nullptr) {
      CloseHandle(process_);
    }
  }
  bool Ok() const { return address_ != nullptr; }
  void Keep() { kept_ = true; }
  char* Address() const { return static_cast<char*>(address_); }
  bool Write(size_t offset, const void* data, size_t size) {
    return WriteProcessMemory(process_, Address() + offset, data, size, nullptr);
  }
  bool Read(size_t offset, void* data, size_t size) {
    return ReadProcessMemory(process_, Address() + offset, data, size, nullptr);
  }

private:
  HANDLE process_ = nullptr;
  void* address_ = nullptr;
  size_t size_;
  bool kept_ = false;
};

constexpr size_t TextChars = 1024;

std::wstring ItemLabel(HWND tree, HTREEITEM item, RemoteBuffer& buffer) {
  TVITEMW read{};
  read.mask = TVIF_TEXT;
  read.hItem = item;
  read.pszText = reinterpret_cast<LPWSTR>(buffer.Address() + sizeof(TVITEMW));
  read.cchTextMax = TextChars;
  std::vector<wchar_t> text(TextChars, L'\0');
  buffer.Write(sizeof(TVITEMW), text.data(), text.size() * sizeof(wchar_t));
  buffer.Write(0, &read, sizeof read);
  SendMessageW(tree, TVM_GETITEMW, 0, LPARAM(buffer.Address()));
  buffer.Read(sizeof(TVITEMW), text.data(), text.size() * sizeof(wchar_t));
  text.back() = L'\0';
  return text.data();
}

// Every item of the tree in display order (expanded or not).
std::vector<HTREEITEM> TreeItems(HWND tree) {
  std::vector<HTREEITEM> items;
  HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  while (item != nullptr) {
    items.push_back(item);
    HTREEITEM next =
        reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, LPARAM(item)));
    while (next == nullptr && item != nullptr) {
      next = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(item)));
      if (next == nullptr) {
        item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_PARENT, LPARAM(item)));
      }
    }
    item = next;
  }
  return items;
}

// The screen's pixels in a rectangle of screen coordinates, as 0x00RRGGBB row by row from the top; empty
// when the rectangle has no area or cannot be copied.
std::vector<uint32_t> ScreenPixels(const RECT& rect) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  std::vector<uint32_t> pixels;
  if (width <= 0 || height <= 0) {
    return pixels;
  }
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height; // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr) {
    HGDIOBJ previous = SelectObject(memory, bitmap);
    if (BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY)) {
      GdiFlush();
      const auto* words = static_cast<const uint32_t*>(bits);
      pixels.assign(words, words + size_t(width) * size_t(height));
      for (uint32_t& pixel : pixels) {
        pixel &= 0xFFFFFF;
      }
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// An owner-drawn status bar part keeps no text: SB_GETTEXT gives back the data its owner set, which the
// host makes the address of the text in its own memory. Reads that text there.
std::string RemoteText(HWND window, uintptr_t address) {
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  HANDLE process = OpenProcess(PROCESS_VM_READ, FALSE, id);
  if (process == nullptr) {
    return "failed";
  }
  std::wstring text;
  wchar_t c = L'\0';
  while (text.size() < TextChars &&
         ReadProcessMemory(process, reinterpret_cast<const void*>(address + text.size() * sizeof c), &c,
                           sizeof c, nullptr) &&
         c != L'\0') {
    text += c;
  }
  CloseHandle(process);
  return Narrow(text);
}

std::string Answer(const std::vector<std::string>& words) {
  const std::string& command = words[0];
  const auto arg = [&](size_t i) { return i < words.size() ? words[i] : std::string(); };
  if (command == "window") {
    Search search{Wide(arg(1)), Wide(arg(2))};
    EnumWindows(&Visit, LPARAM(&search));
    return Rect(search.found);
  }
  if (command == "child") {
    Search search{Wide(arg(2)), Wide(arg(3))};
    EnumChildWindows(Handle(arg(1)), &Visit, LPARAM(&search));
    return Rect(search.found);
  }
  if (command == "client") {
    RECT rect{};
    if (!GetClientRect(Handle(arg(1)), &rect)) {
      return "none";
    }
    MapWindowPoints(Handle(arg(1)), nullptr, reinterpret_cast<POINT*>(&rect), 2);
    char text[96];
    std::snprintf(text, sizeof text, "0 %ld %ld %ld %ld", rect.left, rect.top, rect.right, rect.bottom);
    return text;
  }
  if (command == "owner") {
    return std::to_string(reinterpret_cast<uintptr_t>(GetWindow(Handle(arg(1)), GW_OWNER)));
  }
  if (command == "text") {
    return Narrow(TextOf(Handle(arg(1))));
  }
  if (command == "itemtext") {
    const HWND item = GetDlgItem(Handle(arg(1)), std::atoi(arg(2).c_str()));
    return item == nullptr ? "none" : Narrow(TextOf(item));
  }
  if (command == "enabled") {
    return IsWindowEnabled(Handle(arg(1))) ? "1" : "0";
  }
  if (command == "focus") {
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(Handle(arg(1)), nullptr), &thread)) {
      return "failed";
    }
    return std::to_string(reinterpret_cast<uintptr_t>(thread.hwndFocus));
  }
  if (command == "send") {
    return std::to_string(SendMessageW(Handle(arg(1)), UINT(std::strtoul(arg(2).c_str(), nullptr, 10)),
                                       WPARAM(std::strtoul(arg(3).c_str(), nullptr, 10)), 0));
  }
  if (command == "drop") {
    // The shell's drop: a DROPFILES block with the wide path list, in the receiving process's memory
    // (an HDROP there is a fixed memory handle, which is its address).
    const HWND window = Handle(arg(1));
    const std::wstring path = Wide(arg(2));
    std::vector<char> block(sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t), 0);
    auto* files = reinterpret_cast<DROPFILES*>(block.data());
    files->pFiles = sizeof(DROPFILES);
    files->fWide = TRUE;
    std::copy(path.begin(), path.end(), reinterpret_cast<wchar_t*>(block.data() + sizeof(DROPFILES)));
    RemoteBuffer buffer(window, block.size());
    if (!buffer.Ok() || !buffer.Write(0, block.data(), block.size())) {
      return "failed";
    }
    const bool posted = PostMessageW(window, WM_DROPFILES, WPARAM(buffer.Address()), 0);
    buffer.Keep(); // the receiver frees it with DragFinish
    return posted ? "dropped" : "failed";
  }
  if (command == "checked") {
    return std::to_string(SendMessageW(Handle(arg(1)), BM_GETCHECK, 0, 0));
  }
  if (command == "treeitems" || command == "treeitem" || command == "treeselected") {
    const HWND tree = Handle(arg(1));
    RemoteBuffer buffer(tree, sizeof(TVITEMW) + TextChars * sizeof(wchar_t) + sizeof(RECT));
    if (!buffer.Ok()) {
      return "failed";
    }
    if (command == "treeselected") {
      const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
      return item == nullptr ? "" : Narrow(ItemLabel(tree, item, buffer));
    }
    std::string labels;
    for (HTREEITEM item : TreeItems(tree)) {
      const std::wstring label = ItemLabel(tree, item, buffer);
      if (command == "treeitems") {
        labels += (labels.empty() ? "" : " | ") + Narrow(label);
      } else if (label.rfind(Wide(arg(2)), 0) == 0) {
        // TVM_GETITEMRECT takes the item in the RECT it fills; only the label's part (TRUE).
        RECT rect{};
        buffer.Write(0, &rect, sizeof rect);
        buffer.Write(0, &item, sizeof item);
        if (!SendMessageW(tree, TVM_GETITEMRECT, TRUE, LPARAM(buffer.Address()))) {
          return "hidden";
        }
        buffer.Read(0, &rect, sizeof rect);
        POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
        MapWindowPoints(tree, nullptr, corners, 2);
        char text[96];
        std::snprintf(text, sizeof text, "0 %ld %ld %ld %ld", corners[0].x, corners[0].y, corners[1].x,
                      corners[1].y);
        return text;
      }
    }
    return command == "treeitems" ? labels : "none";
  }
  if (command == "statustext") {
    const HWND bar = Handle(arg(1));
    const int part = std::atoi(arg(2).c_str());
    RemoteBuffer buffer(bar, TextChars * sizeof(wchar_t));
    if (!buffer.Ok()) {
      return "failed";
    }
    std::vector<wchar_t> text(TextChars, L'\0');
    buffer.Write(0, text.data(), text.size() * sizeof(wchar_t));
    const LRESULT length = SendMessageW(bar, SB_GETTEXTLENGTHW, part, 0);
    if (HIWORD(length) & SBT_OWNERDRAW) {
      return RemoteText(bar, uintptr_t(SendMessageW(bar, SB_GETTEXTW, part, LPARAM(buffer.Address()))));
    }
    if (LOWORD(length) >= TextChars) {
      return "too long";
    }
    SendMessageW(bar, SB_GETTEXTW, part, LPARAM(buffer.Address()));
    buffer.Read(0, text.data(), text.size() * sizeof(wchar_t));
    text.back() = L'\0';
    return Narrow(text.data());
  }
  if (command == "statustip") {
    const HWND bar = Handle(arg(1));
    RemoteBuffer buffer(bar, TextChars * sizeof(wchar_t));
    std::vector<wchar_t> text(TextChars, L'\0');
    if (!buffer.Ok() || !buffer.Write(0, text.data(), text.size() * sizeof(wchar_t))) {
      return "failed";
    }
    SendMessageW(bar, SB_GETTIPTEXTW, MAKEWPARAM(std::atoi(arg(2).c_str()), TextChars),
                 LPARAM(buffer.Address()));
    buffer.Read(0, text.data(), text.size() * sizeof(wchar_t));
    text.back() = L'\0';
    return Narrow(text.data());
  }
  if (command == "statuspart" || command == "statuscolour") {
    const HWND bar = Handle(arg(1));
    RemoteBuffer buffer(bar, sizeof(RECT));
    RECT rect{};
    if (!buffer.Ok() || !SendMessageW(bar, SB_GETRECT, std::atoi(arg(2).c_str()), LPARAM(buffer.Address())) ||
        !buffer.Read(0, &rect, sizeof rect)) {
      return "failed";
    }
    MapWindowPoints(bar, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    if (command == "statuspart") {
      char text[96];
      std::snprintf(text, sizeof text, "0 %ld %ld %ld %ld", rect.left, rect.top, rect.right, rect.bottom);
      return text;
    }
    std::vector<uint32_t> pixels = ScreenPixels(rect);
    if (pixels.empty()) {
      return "failed";
    }
    std::sort(pixels.begin(), pixels.end());
    uint32_t most = pixels[0];
    size_t bestRun = 0;
    for (size_t i = 0; i < pixels.size();) {
      size_t j = i;
      while (j < pixels.size() && pixels[j] == pixels[i]) {
        ++j;
      }
      if (j - i > bestRun) {
        bestRun = j - i;
        most = pixels[i];
      }
      i = j;
    }
    return std::to_string((most >> 16) & 0xFF) + " " + std::to_string((most >> 8) & 0xFF) + " " +
           std::to_string(most & 0xFF);
  }
  if (command == "pixels") {
    const HWND window = Handle(arg(1));
    RECT rect{};
    if (!GetClientRect(window, &rect)) {
      return "failed";
    }
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    const std::vector<uint32_t> pixels = ScreenPixels(rect);
    if (pixels.empty()) {
      return "failed";
    }
    const uint32_t size[2] = {uint32_t(rect.right - rect.left), uint32_t(rect.bottom - rect.top)};
    std::string bytes(reinterpret_cast<const char*>(size), sizeof size);
    bytes.reserve(bytes.size() + pixels.size() * 3);
    for (const uint32_t pixel : pixels) {
      bytes += char((pixel >> 16) & 0xFF);
      bytes += char((pixel >> 8) & 0xFF);
      bytes += char(pixel & 0xFF);
    }
    // Written beside and renamed, so that a reader never sees half a picture.
    const std::wstring path = Wide(arg(2)), partial = path + L".partial";
    FILE* file = _wfopen(partial.c_str(), L"wb");
    if (file == nullptr) {
      return "failed";
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written ||
        !MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      DeleteFileW(partial.c_str());
      return "failed";
    }
    return "saved";
  }
  if (command == "screenshot") {
    return SaveWindowScreenshot(Handle(arg(1)), arg(2)) ? "saved" : "failed";
  }
  return "unknown command " + command;
}

} // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    std::vector<std::string> words;
    size_t start = 0;
    while (true) {
      const size_t tab = line.find('\t', start);
      words.push_back(line.substr(start, tab - start));
      if (tab == std::string::npos) {
        break;
      }
      start = tab + 1;
    }
    if (words[0] == "quit") {
      break;
    }
    std::cout << Answer(words) << std::endl;
  }
  return 0;
}
