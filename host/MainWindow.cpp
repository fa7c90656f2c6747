#include "host/MainWindow.h"

#include <commctrl.h>

#include <algorithm>

#include "host/FileCommands.h"
#include "host/OwnedWindows.h"
#include "host/SaveQuestion.h"
#include "host/Text.h"

namespace tsxhost {

namespace {

enum : int {
  IdTree = 100,
  IdBar,
  IdView,
  IdStatus,
  IdOpenScene = 200,
  IdOpenObj,
  IdSaveScene,
  IdExportObj,
  IdExit,
  IdFit = 300,
  IdShaded,
  IdWireframe,
  IdLoadPlugin = 400,
  IdUnloadPlugin = 410, // one per plug-in: IdUnloadPlugin + its index
};

constexpr UINT WM_SCENE_CHANGED = WM_APP + 10;
constexpr UINT_PTR StatusTimer = 1;
constexpr int TreeWidth = 300;

HMENU MakeMenus(HMENU& view, HMENU& plugins) {
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, IdOpenScene, L"&Open scene...\tCtrl+O");
  AppendMenuW(file, MF_STRING, IdOpenObj, L"Open O&BJ sections...");
  AppendMenuW(file, MF_STRING, IdSaveScene, L"&Save scene as...\tCtrl+S");
  AppendMenuW(file, MF_STRING, IdExportObj, L"&Export selection as OBJ...");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, IdExit, L"E&xit");
  view = CreatePopupMenu();
  AppendMenuW(view, MF_STRING, IdFit, L"&Fit");
  AppendMenuW(view, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(view, MF_STRING, IdShaded, L"&Shaded");
  AppendMenuW(view, MF_STRING, IdWireframe, L"&Wireframe");
  CheckMenuRadioItem(view, IdShaded, IdWireframe, IdShaded, MF_BYCOMMAND);
  plugins = CreatePopupMenu();
  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_POPUP, UINT_PTR(file), L"&File");
  AppendMenuW(bar, MF_POPUP, UINT_PTR(view), L"&View");
  AppendMenuW(bar, MF_POPUP, UINT_PTR(plugins), L"&Plug-ins");
  return bar;
}

} // namespace

bool MainWindow::Create(HINSTANCE instance, std::wstring& error) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &MainWindow::Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = MainWindowClass;
  RegisterClassExW(&windowClass);
  HMENU menu = MakeMenus(viewMenu_, pluginsMenu_);
  // Left of where the plug-in's tool window opens (828, 136), so that it does not cover the view.
  window_ =
      CreateWindowExW(0, MainWindowClass, L"tsxhost - VELDAMO-RIX stand-in host",
                      WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 820, 600, nullptr, menu, instance, this);
  if (window_ == nullptr) {
    error = L"the main window cannot be made: " + SystemMessage(GetLastError());
    return false;
  }
  bar_.Create(window_, IdBar);
  tree_.Create(window_, IdTree);
  status_.Create(window_, IdStatus);
  if (!view_.Create(window_, IdView, error)) {
    return false;
  }
  ACCEL keys[] = {{FCONTROL | FVIRTKEY, 'O', IdOpenScene}, {FCONTROL | FVIRTKEY, 'S', IdSaveScene}};
  accelerators_ = CreateAcceleratorTableW(keys, 2);
  UpdatePlugins();
  // The plug-ins' windows are owned by this window; the scene tells it when an object joins.
  refhostSetMainView(window_);
  refhostSetSceneChangedCallback(&MainWindow::SceneChanged, this);
  SetTimer(window_, StatusTimer, 500, nullptr);
  Layout();
  return true;
}

void TSXAPI MainWindow::SceneChanged(void* context) {
  // Inside a plug-in's command: the refresh waits until the command has returned to the message loop.
  auto* self = static_cast<MainWindow*>(context);
  self->changed_ = true;
  if (!self->refreshPosted_) {
    self->refreshPosted_ = true;
    PostMessageW(self->window_, WM_SCENE_CHANGED, 0, 0);
  }
}

void MainWindow::LoadPlugin(const std::wstring& path) {
  std::wstring error;
  std::unique_ptr<PluginModule> plugin = PluginModule::Load(path, error);
  if (!plugin) {
    ShowError(L"The plug-in was not loaded.\n\n" + error);
    return;
  }
  plugins_.push_back(std::move(plugin));
  UpdatePlugins();
}

bool MainWindow::OpenScene(const std::wstring& path) {
  std::wstring error;
  if (!OpenSceneFile(path, error)) {
    ShowError(L"The scene was not opened; the current scene is kept.\n\n" + error);
    return false;
  }
  refhostSetMainView(window_);
  changed_ = false;
  SetScenePath(path);
  Refresh();
  view_.Fit();
  return true;
}

void MainWindow::Select(const std::wstring& name) {
  const TsxHandle node = refhostHandleOf(ToUtf8(name).c_str());
  if (node == 0) {
    ShowError(L"The scene has no node named \"" + name + L"\"; the selection is left as it was.");
    return;
  }
  refhostSelect(node);
  Refresh();
}

void MainWindow::Refresh() {
  refreshPosted_ = false;
  scene_.Read();
  tree_.Show(scene_);
  view_.Show(scene_);
  UpdateStatus();
}

MainWindow::RedrawTimes MainWindow::TimeRedraws(int frames) {
  RedrawTimes times;
  for (int frame = 0; frame < frames; ++frame) {
    view_.Orbit(360.0f / float(frames));
    times.full += view_.DrawTimed(false) / frames;
    if (view_.HasPreview()) {
      times.moving += view_.DrawTimed(true) / frames;
    }
  }
  if (!view_.HasPreview()) {
    times.moving = times.full;
  }
  times.fullPrimitives = view_.Primitives(false);
  times.movingPrimitives = view_.HasPreview() ? view_.Primitives(true) : times.fullPrimitives;
  UpdateStatus();
  return times;
}

void MainWindow::UpdateStatus() {
  StatusFigures figures;
  figures.objects = refhostSceneObjectCount();
  const TsxHandle selection = refhostSelection();
  for (const SceneNode& node : scene_.nodes) {
    if (node.handle == selection) {
      const auto mesh = std::find_if(scene_.meshes.begin(), scene_.meshes.end(),
                                     [&](const SceneMesh& m) { return m.handle == selection; });
      figures.selection = NodeLabel(node, mesh == scene_.meshes.end() ? nullptr : &*mesh);
    }
  }
  figures.outstandingBlocks = blocksAfterCommand_;
  figures.faults = refhostFaultCount();
  if (figures.faults > 0) {
    char text[512] = {};
    refhostFaultText(figures.faults - 1, text, sizeof text);
    figures.latestFault = FromUtf8(text);
  }
  figures.frameMilliseconds = view_.LastFrameMilliseconds();
  figures.wireframe = view_.Wireframe();
  status_.Show(figures);
}

void MainWindow::AfterDispatch() {
  const uint32_t blocks = refhostOutstandingBlocks();
  if (blocks != blocksAfterCommand_) {
    blocksAfterCommand_ = blocks;
    UpdateStatus();
  }
}

bool MainWindow::SaveSceneAs() {
  const std::wstring name = scenePath_.substr(scenePath_.find_last_of(L"\\/") + 1);
  // An OBJ file of sections is saved as a scene file beside it, not over it.
  const bool obj = name.size() > 4 &&
                   CompareStringOrdinal(name.c_str() + name.size() - 4, 4, L".obj", 4, TRUE) == CSTR_EQUAL;
  const auto path =
      AskForFile(window_, FileKind::SceneToSave, SceneFolder(), obj ? SceneStem() + L".json" : name);
  if (!path) {
    return false;
  }
  std::wstring error;
  if (!SaveSceneFile(*path, error)) {
    ShowError(L"The scene was not saved.\n\n" + error);
    return false;
  }
  changed_ = false;
  SetScenePath(*path);
  return true;
}

void MainWindow::SetScenePath(const std::wstring& path) {
  scenePath_ = path;
  SetWindowTextW(window_, (L"tsxhost - " + path.substr(path.find_last_of(L"\\/") + 1)).c_str());
}

std::wstring MainWindow::SceneFolder() const {
  const size_t separator = scenePath_.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring() : scenePath_.substr(0, separator);
}

std::wstring MainWindow::SceneStem() const {
  const std::wstring name = scenePath_.substr(scenePath_.find_last_of(L"\\/") + 1);
  const size_t dot = name.find_last_of(L'.');
  return name.empty() ? L"scene" : dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

std::wstring MainWindow::ProgramFolder() {
  std::vector<wchar_t> path(32768);
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
  const std::wstring program(path.data(), length);
  const size_t separator = program.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring() : program.substr(0, separator);
}

bool MainWindow::MayDropScene() {
  if (!changed_) {
    return true;
  }
  switch (AskToSave(window_, scenePath_.substr(scenePath_.find_last_of(L"\\/") + 1))) {
  case SaveAnswer::Save:
    return SaveSceneAs();
  case SaveAnswer::DontSave:
    return true;
  case SaveAnswer::Cancel:
    break;
  }
  return false;
}

void MainWindow::ShowError(const std::wstring& text) {
  const OwnedWindowsDisabled modal(window_);
  MessageBoxW(window_, text.c_str(), MessageTitle, MB_OK | MB_ICONERROR);
}

void MainWindow::ShowFault(const std::wstring& text) {
  ShowError(L"A plug-in faulted; the host goes on.\n\n" + text);
  Refresh();
}

void MainWindow::CallPlugin(size_t index, bool left) {
  if (index >= plugins_.size()) {
    return;
  }
  std::wstring error;
  const bool ok = left ? plugins_[index]->OnLeftClick(error) : plugins_[index]->OnRightClick(error);
  if (!ok) {
    ShowFault(error);
    return;
  }
  Refresh();
}

void MainWindow::UnloadPlugin(size_t index) {
  if (index < plugins_.size()) {
    plugins_.erase(plugins_.begin() + std::ptrdiff_t(index)); // tsxDeactivate, then FreeLibrary
    UpdatePlugins();
    Refresh();
  }
}

void MainWindow::UnloadAll() {
  while (!plugins_.empty()) {
    plugins_.pop_back();
  }
  UpdatePlugins();
}

void MainWindow::UpdatePlugins() {
  std::vector<PluginModule*> shown;
  for (const auto& plugin : plugins_) {
    shown.push_back(plugin.get());
  }
  bar_.Show(shown);
  while (GetMenuItemCount(pluginsMenu_) > 0) {
    DeleteMenu(pluginsMenu_, 0, MF_BYPOSITION);
  }
  AppendMenuW(pluginsMenu_, MF_STRING, IdLoadPlugin, L"&Load...");
  if (!plugins_.empty()) {
    AppendMenuW(pluginsMenu_, MF_SEPARATOR, 0, nullptr);
  }
  for (size_t i = 0; i < plugins_.size(); ++i) {
    const std::wstring item = L"&Unload " + plugins_[i]->Name() +
                              (plugins_[i]->Maker().empty() ? L"" : L" (" + plugins_[i]->Maker() + L")");
    AppendMenuW(pluginsMenu_, MF_STRING, IdUnloadPlugin + i, item.c_str());
  }
  DrawMenuBar(window_);
}

void MainWindow::Layout() {
  RECT client;
  GetClientRect(window_, &client);
  status_.Resize();
  const int statusHeight = status_.Height();
  const int top = PluginBar::Height;
  const int height = std::max<int>(client.bottom - top - statusHeight, 0);
  MoveWindow(bar_.Window(), 0, 0, client.right, PluginBar::Height, TRUE);
  MoveWindow(tree_.Window(), 0, top, TreeWidth, height, TRUE);
  MoveWindow(view_.Window(), TreeWidth, top, std::max<int>(client.right - TreeWidth, 0), height, TRUE);
}

void MainWindow::Command(int id) {
  std::wstring error;
  switch (id) {
  case IdOpenScene:
  case IdOpenObj:
    if (!MayDropScene()) {
      return;
    }
    if (const auto path =
            AskForFile(window_, id == IdOpenScene ? FileKind::Scene : FileKind::ObjSections, SceneFolder())) {
      OpenScene(*path);
    }
    return;
  case IdSaveScene:
    SaveSceneAs();
    return;
  case IdExportObj:
    if (const auto path = AskForFile(window_, FileKind::ObjToExport, SceneFolder(), SceneStem() + L".obj");
        path && !ExportSelectionObj(*path, error)) {
      ShowError(L"The selection was not exported.\n\n" + error);
    }
    return;
  case IdExit:
    SendMessageW(window_, WM_CLOSE, 0, 0);
    return;
  case IdFit:
    view_.Fit();
    return;
  case IdShaded:
  case IdWireframe:
    view_.SetWireframe(id == IdWireframe);
    CheckMenuRadioItem(viewMenu_, IdShaded, IdWireframe, id, MF_BYCOMMAND);
    UpdateWindow(view_.Window()); // drawn in the new mode before the status bar names it
    UpdateStatus();
    return;
  case IdLoadPlugin:
    if (const auto path = AskForFile(window_, FileKind::Plugin, ProgramFolder())) {
      LoadPlugin(*path);
    }
    return;
  }
  if (id >= IdUnloadPlugin && id < IdUnloadPlugin + 64) {
    UnloadPlugin(size_t(id - IdUnloadPlugin));
  }
}

LRESULT CALLBACK MainWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return self != nullptr ? self->Handle(message, wParam, lParam)
                         : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_SIZE:
    if (view_.Window() != nullptr) {
      Layout();
    }
    return 0;
  case WM_COMMAND:
    Command(LOWORD(wParam));
    return 0;
  case WM_NOTIFY: {
    auto& header = *reinterpret_cast<NMHDR*>(lParam);
    if (LRESULT result = 0; tree_.OnCustomDraw(header, result)) {
      return result;
    }
    LRESULT result = 0;
    if (tree_.OnNotify(header, result)) {
      UpdateStatus();
    }
    return result;
  }
  case WM_DRAWITEM:
    if (status_.OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) {
      return TRUE;
    }
    break;
  case WM_PLUGIN_LEFT_CLICK:
  case WM_PLUGIN_RIGHT_CLICK:
    CallPlugin(size_t(wParam), message == WM_PLUGIN_LEFT_CLICK);
    return 0;
  case WM_SCENE_CHANGED:
    Refresh();
    return 0;
  case WM_TIMER:
    if (wParam == StatusTimer) {
      UpdateStatus();
    }
    return 0;
  case WM_CLOSE:
    if (!MayDropScene()) {
      return 0;
    }
    // The plug-ins go first, while their windows' owner still exists: each is deactivated and unloaded,
    // and its unload destroys its windows.
    UnloadAll();
    DestroyWindow(window_);
    return 0;
  case WM_DESTROY:
    KillTimer(window_, StatusTimer);
    refhostSetSceneChangedCallback(nullptr, nullptr);
    refhostSetMainView(nullptr);
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

} // namespace tsxhost
