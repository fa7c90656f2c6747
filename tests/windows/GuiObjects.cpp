#include "tests/windows/GuiObjects.h"

#include <algorithm>
#include <cstring>

#include "tests/windows/WindowProbe.h"

namespace {

ObjectCount FromGetGuiResources(DWORD kind) {
  SetLastError(ERROR_SUCCESS);
  const DWORD count = GetGuiResources(GetCurrentProcess(), kind);
  if (count > 0)
    return {count, "GetGuiResources"};
  // A process with a window open always holds objects of both kinds, so 0 is no count at all.
  if (GetLastError() == ERROR_CALL_NOT_IMPLEMENTED)
    return {std::nullopt, "GetGuiResources is not implemented here (0, ERROR_CALL_NOT_IMPLEMENTED)"};
  return {std::nullopt, "GetGuiResources gives 0"};
}

// One entry of Wine's GDI handle table, as Wine lays it out; a handle is its index with `unique` (type
// and generation) in the upper 16 bits.
struct WineGdiHandleEntry {
  uint64_t object;
  uint32_t owner;
  uint16_t unique;
  uint8_t type; // 0: a free entry
  uint8_t flags;
  uint64_t userPointer;
};
static_assert(sizeof(WineGdiHandleEntry) == 24);
constexpr uint32_t WineGdiHandleEntries = 0x10000;
// Where the 32-bit process environment block keeps the address of the GDI handle table.
constexpr size_t PebGdiSharedHandleTableOffset = 0x94;

bool Readable(const void* start, size_t size) {
  const auto* at = static_cast<const uint8_t*>(start);
  const auto* end = at + size;
  while (at < end) {
    MEMORY_BASIC_INFORMATION region{};
    if (!VirtualQuery(at, &region, sizeof region) || region.State != MEM_COMMIT ||
        (region.Protect & (PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                           PAGE_EXECUTE_READWRITE)) == 0 ||
        (region.Protect & PAGE_GUARD) != 0)
      return false;
    at = static_cast<const uint8_t*>(region.BaseAddress) + region.RegionSize;
  }
  return true;
}

const uint8_t* ProcessEnvironmentBlock() {
  // The thread environment block (at fs:0 in a 32-bit process) keeps its address at 0x30. Read here
  // by hand: GCC's array bounds check takes the header's NtCurrentTeb for an access out of bounds.
  const uint8_t* environment;
  asm("movl %%fs:0x30, %0" : "=r"(environment));
  return environment;
}

const WineGdiHandleEntry* WineGdiHandleTable() {
  const uint8_t* environment = ProcessEnvironmentBlock();
  const WineGdiHandleEntry* table = nullptr;
  std::memcpy(&table, environment + PebGdiSharedHandleTableOffset, sizeof table);
  if (!table || !Readable(table, sizeof(WineGdiHandleEntry) * WineGdiHandleEntries))
    return nullptr;
  return table;
}

// The live objects of the table: a used entry whose handle GDI still takes for an object.
uint32_t CountInWineTable(const WineGdiHandleEntry* table) {
  uint32_t count = 0;
  for (uint32_t index = 0; index < WineGdiHandleEntries; ++index) {
    const WineGdiHandleEntry& entry = table[index];
    if (entry.type == 0)
      continue;
    const auto handle = reinterpret_cast<HGDIOBJ>(uintptr_t(index | uint32_t(entry.unique) << 16));
    if (GetObjectType(handle) != 0)
      ++count;
  }
  return count;
}

// The table is read as Wine lays it out today; it is trusted only when it sees brushes made for the
// purpose, and no more, come and go.
bool WineTableCountsTrue(const WineGdiHandleEntry* table) {
  constexpr uint32_t Probes = 4;
  const uint32_t before = CountInWineTable(table);
  HBRUSH brushes[Probes];
  for (HBRUSH& brush : brushes)
    brush = CreateSolidBrush(RGB(1, 2, 3));
  const uint32_t during = CountInWineTable(table);
  bool made = true;
  for (HBRUSH brush : brushes)
    made = DeleteObject(brush) && made;
  const uint32_t after = CountInWineTable(table);
  return made && during == before + Probes && after == before;
}

template <class Handle> void AddOnce(std::vector<Handle>& handles, Handle handle) {
  if (handle && std::find(handles.begin(), handles.end(), handle) == handles.end())
    handles.push_back(handle);
}

BOOL CALLBACK CountOne(HWND, LPARAM count) {
  ++*reinterpret_cast<size_t*>(count);
  return TRUE;
}

BOOL CALLBACK CountWithDescendantsIfOurs(HWND window, LPARAM count) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId()) {
    ++*reinterpret_cast<size_t*>(count);
    EnumChildWindows(window, CountOne, count);
  }
  return TRUE;
}

} // namespace

ObjectCount CountUserObjects() {
  return FromGetGuiResources(GR_USEROBJECTS);
}

ObjectCount CountGdiObjects() {
  ObjectCount count = FromGetGuiResources(GR_GDIOBJECTS);
  if (count.value)
    return count;
  static const WineGdiHandleEntry* const table = WineGdiHandleTable();
  static const bool trusted = table && WineTableCountsTrue(table);
  if (!trusted)
    return {std::nullopt, count.source + "; Wine's GDI handle table cannot be read"};
  return {CountInWineTable(table), count.source + "; counted in Wine's GDI handle table"};
}

size_t CountProcessWindows() {
  size_t count = 0;
  EnumWindows(CountWithDescendantsIfOurs, reinterpret_cast<LPARAM>(&count));
  return count;
}

WindowGraphics GraphicsOf(HWND window) {
  WindowGraphics graphics;
  AddOnce(graphics.gdiObjects, reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)));
  for (HWND child : ChildrenOf(window)) {
    AddOnce(graphics.gdiObjects, reinterpret_cast<HGDIOBJ>(SendMessageW(child, WM_GETFONT, 0, 0)));
    const bool picture = _wcsicmp(ClassNameOf(child).c_str(), L"Static") == 0 &&
                         (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP;
    if (picture)
      AddOnce(graphics.gdiObjects,
              reinterpret_cast<HGDIOBJ>(SendMessageW(child, STM_GETIMAGE, IMAGE_BITMAP, 0)));
  }
  for (WPARAM kind : {ICON_BIG, ICON_SMALL})
    AddOnce(graphics.icons, reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, kind, 0)));
  return graphics;
}

WindowGraphics StillExisting(const WindowGraphics& graphics) {
  WindowGraphics existing;
  for (HGDIOBJ object : graphics.gdiObjects)
    if (GetObjectType(object) != 0)
      existing.gdiObjects.push_back(object);
  for (HICON icon : graphics.icons) {
    ICONINFO info{};
    if (GetIconInfo(icon, &info)) {
      // GetIconInfo hands out copies of the icon's pictures.
      DeleteObject(info.hbmColor);
      DeleteObject(info.hbmMask);
      existing.icons.push_back(icon);
    }
  }
  return existing;
}
