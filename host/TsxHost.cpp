// tsxhost.exe: a stand-in host in which a person uses a trueSpace plug-in without trueSpace.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "host/CommandLine.h"
#include "host/ExceptionGuard.h"
#include "host/MainWindow.h"
#include "host/PluginModule.h"

namespace {

std::vector<std::wstring> Arguments() {
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> arguments;
  for (int i = 1; i < count; ++i) {
    arguments.emplace_back(words[i]);
  }
  LocalFree(words);
  return arguments;
}

std::wstring BesideProgram(const wchar_t* file) {
  std::vector<wchar_t> path(32768);
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
  std::wstring program(path.data(), length);
  return program.substr(0, program.find_last_of(L"\\/") + 1) + file;
}

void PrintLine(const std::string& line) {
  DWORD written = 0;
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE) {
    WriteFile(out, line.data(), DWORD(line.size()), &written, nullptr);
  }
}

struct DispatchCall {
  MSG* message;
};

// A switch for tests, which meet the end of the address space without making a dozen large skins:
// VELDAMO_HOST_RESERVE_MB=N reserves N MiB of it at the start, in pieces, never to be used.
void ReserveAddressSpace() {
  const char* wanted = std::getenv("VELDAMO_HOST_RESERVE_MB");
  if (wanted == nullptr) {
    return;
  }
  constexpr size_t Piece = size_t{16} << 20;
  for (unsigned long piece = std::strtoul(wanted, nullptr, 10) / 16; piece > 0; --piece) {
    if (VirtualAlloc(nullptr, Piece, MEM_RESERVE, PAGE_NOACCESS) == nullptr) {
      break;
    }
  }
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  ReserveAddressSpace();
  std::wstring error;
  const std::optional<tsxhost::CommandLine> line = tsxhost::ParseCommandLine(Arguments(), error);
  if (!line) {
    MessageBoxW(nullptr, (error + L"\n\n" + tsxhost::Usage).c_str(), tsxhost::MessageTitle,
                MB_OK | MB_ICONERROR);
    return 64;
  }
  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  tsxhost::MainWindow main;
  if (!main.Create(instance, error)) {
    MessageBoxW(nullptr, (L"tsxhost cannot start: " + error).c_str(), tsxhost::MessageTitle,
                MB_OK | MB_ICONERROR);
    return 1;
  }
  ShowWindow(main.Window(), show);
  UpdateWindow(main.Window());
  try {
    main.LoadPlugin(line->plugin.empty() ? BesideProgram(L"QD71203.tsx") : line->plugin);
    if (!line->scene.empty()) {
      main.OpenScene(line->scene);
    }
    if (line->select) {
      main.Select(*line->select);
    }
    main.Refresh();
    main.Fit();
    main.StartHistory();
  } catch (const std::bad_alloc&) {
    main.NoMemory();
  }
  if (line->timeRedraws > 0) {
    const tsxhost::MainWindow::RedrawTimes times = main.TimeRedraws(line->timeRedraws);
    char text[256];
    std::snprintf(
        text, sizeof text,
        "mean redraw time over %d frames: %.2f ms at rest (%zu triangles and edges, %zu layer%s), %.2f ms "
        "while moving (%zu)\n",
        line->timeRedraws, times.full, times.fullPrimitives, times.fullLayers,
        times.fullLayers == 1 ? "" : "s", times.moving, times.movingPrimitives);
    PrintLine(text);
    DestroyWindow(main.Window());
  }

  // A structured exception out of a plug-in's window (its windows' procedures run from this loop) is
  // reported like one out of an entry point, and the loop goes on.
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // The keys of the Edit menu act on the scene only from the host's own windows: in a plug-in's window
    // Delete, Ctrl+Z and the rest are that window's, as in trueSpace.
    const bool ownWindow = message.hwnd == main.Window() || IsChild(main.Window(), message.hwnd);
    if (ownWindow && !main.EditingLabel() &&
        TranslateAcceleratorW(main.Window(), main.Accelerators(), &message)) {
      continue;
    }
    // The wheel zooms the view it turns over, as in a modeller, wherever the keyboard focus is (the
    // system gives the wheel to the focus, often the tree, which would scroll instead).
    if (message.message == WM_MOUSEWHEEL &&
        WindowFromPoint(POINT{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)}) ==
            main.ViewWindow()) {
      message.hwnd = main.ViewWindow();
    }
    LARGE_INTEGER frequency, begin, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&begin);
    DispatchCall call{&message};
    if (!tsxhost::CallGuarded(
            [](void* context) {
              MSG* dispatched = static_cast<DispatchCall*>(context)->message;
              TranslateMessage(dispatched);
              DispatchMessageW(dispatched);
            },
            &call, L"A window procedure", error)) {
      main.ShowFault(error);
    }
    QueryPerformanceCounter(&end);
    main.AfterDispatch(double(end.QuadPart - begin.QuadPart) * 1000.0 / double(frequency.QuadPart));
  }
  return 0;
}
