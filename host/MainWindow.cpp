/*
 * Runs the main window of a host that shows one scene as a tree, a 3D view and a status bar and
 * lets plug-ins change it. The scene itself lives behind the refhost functions; scene_ is a copy
 * that Refresh reads anew and hands to the tree and the view. Messages go from Procedure to
 * Handle, which passes menu and key ids to Command and plug-in clicks to CallPlugin. A change made
 * inside a plug-in's command only sets flags; AfterDispatch then names the new objects, refreshes
 * and records. History states are whole-scene snapshot files, so undo and redo load a file. Create
 * must succeed before the rest is used.
 */
#include "host/MainWindow.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <new>
#include <set>

#include "host/FileCommands.h"
#include "host/NodeNames.h"
#include "host/OwnedWindows.h"
#include "host/SaveQuestion.h"
#include "host/Text.h"

namespace tsxhost {

namespace {

// The order matters in two places: IdShaded to IdSeeThrough must stay adjacent, because the radio
// mark is moved over that range of ids, and nothing may be numbered from 410 to 473, which Command
// reads as unload requests.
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
  IdUndo = 250,
  IdRedo,
  IdDelete,
  IdRename,
  IdFit = 300,
  IdShaded,
  IdWireframe,
  IdSeeThrough,
  IdSectionsFilled,
  IdLoadPlugin = 400,
  IdUnloadPlugin = 410, // one per plug-in: IdUnloadPlugin + its index
};

constexpr UINT WM_SCENE_CHANGED = WM_APP + 10;
constexpr UINT WM_RENAME_DONE = WM_APP + 11; // the tree's label edit has ended: refresh after it
constexpr UINT_PTR StatusTimer = 1;
constexpr int SplitterWidth = 5; // between the tree and the view; dragged to share the width
constexpr int MinPaneWidth = 80;
constexpr wchar_t DefaultTitle[] = L"tsxhost - VELDAMO-RIX stand-in host";

// Builds the whole menu bar and hands back the popups that are reached again by handle later. The
// key names after the tabs are only text; the keys themselves work through the accelerator table
// made in Create, so the two must be changed together.
HMENU MakeMenus(HMENU& edit, HMENU& view, HMENU& plugins) {
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, IdOpenScene, L"&Open scene...\tCtrl+O");
  AppendMenuW(file, MF_STRING, IdOpenObj, L"Open O&BJ sections...");
  AppendMenuW(file, MF_STRING, IdSaveScene, L"&Save scene as...\tCtrl+S");
  AppendMenuW(file, MF_STRING, IdExportObj, L"&Export selection as OBJ...");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, IdExit, L"E&xit");
  edit = CreatePopupMenu();
  AppendMenuW(edit, MF_STRING, IdUndo, L"&Undo\tCtrl+Z");
  AppendMenuW(edit, MF_STRING, IdRedo, L"&Redo\tCtrl+Y");
  AppendMenuW(edit, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(edit, MF_STRING, IdDelete, L"&Delete\tDel");
  AppendMenuW(edit, MF_STRING, IdRename, L"Re&name\tF2");
  view = CreatePopupMenu();
  AppendMenuW(view, MF_STRING, IdFit, L"&Fit");
  AppendMenuW(view, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(view, MF_STRING, IdShaded, L"&Shaded");
  AppendMenuW(view, MF_STRING, IdWireframe, L"&Wireframe");
  AppendMenuW(view, MF_STRING, IdSeeThrough, L"See-&through wireframe");
  CheckMenuRadioItem(view, IdShaded, IdSeeThrough, IdShaded, MF_BYCOMMAND);
  AppendMenuW(view, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(view, MF_STRING, IdSectionsFilled, L"Show sections fi&lled");
  plugins = CreatePopupMenu();
  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_POPUP, UINT_PTR(file), L"&File");
  AppendMenuW(bar, MF_POPUP, UINT_PTR(edit), L"&Edit");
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
  // The menus come before the window because CreateWindowExW takes the finished bar; from then on
  // the window owns it and destroys it with itself.
  HMENU menu = MakeMenus(editMenu_, viewMenu_, pluginsMenu_);
  // Left of where the plug-in's tool window opens (828, 136), so that it does not cover the view.
  window_ = CreateWindowExW(0, MainWindowClass, DefaultTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                            820, 600, nullptr, menu, instance, this);
  if (window_ == nullptr) {
    error = L"the main window cannot be made: " + SystemMessage(GetLastError());
    return false;
  }
  // The view is made last on purpose: WM_SIZE calls Layout only once the view has a window, and
  // Layout moves the bar, the tree and the status bar as well.
  bar_.Create(window_, IdBar);
  tree_.Create(window_, IdTree);
  status_.Create(window_, IdStatus);
  if (!view_.Create(window_, IdView, error)) {
    return false;
  }
  // Each key sends the same id as its menu item, so Command serves both. Delete and F2 also mean
  // something inside a label edit, which is what EditingLabel lets the message loop find out.
  ACCEL keys[] = {{FCONTROL | FVIRTKEY, 'O', IdOpenScene}, {FCONTROL | FVIRTKEY, 'S', IdSaveScene},
                  {FCONTROL | FVIRTKEY, 'Z', IdUndo},      {FCONTROL | FVIRTKEY, 'Y', IdRedo},
                  {FVIRTKEY, VK_DELETE, IdDelete},         {FVIRTKEY, VK_F2, IdRename}};
  accelerators_ = CreateAcceleratorTableW(keys, int(std::size(keys)));
  // The lambda keeps this, as do the scene callback and the window's user data, so the MainWindow
  // object must stay at its address for as long as the window lives.
  tree_.OnRename([this](TsxHandle node, const std::wstring& name) { Rename(node, name); });
  UpdatePlugins();
  // The plug-ins' windows are owned by this window; the scene tells it when an object joins.
  refhostSetMainView(window_);
  refhostSetSceneChangedCallback(&MainWindow::SceneChanged, this);
  // Twice a second the status bar is filled again, so that figures which change without a command,
  // such as the fault count, still appear.
  SetTimer(window_, StatusTimer, 500, nullptr);
  DragAcceptFiles(window_, TRUE);
  Layout();
  return true;
}

void TSXAPI MainWindow::SceneChanged(void* context) {
  // Inside a plug-in's command: the refresh waits until the command has returned to the message loop.
  auto* self = static_cast<MainWindow*>(context);
  if (!self->ownEdit_) {
    self->commandChanged_ = true; // named, kept and told once the command has returned (AfterDispatch)
  }
  // A command may change the scene many times; only the first change posts a message, and Refresh
  // clears the flag. A hundred changes in one command thus cost one posted refresh.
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

// Replaces the scene by a file and starts a new history state for it. SetScenePath must run before
// Record, since the state stores scenePath_ and a later undo puts that path back in the title.
bool MainWindow::OpenScene(const std::wstring& path) {
  std::wstring error;
  if (!OpenSceneFile(path, error)) {
    ShowError(L"The scene was not opened; the current scene is kept.\n\n" + error);
    return false;
  }
  refhostSetMainView(window_);
  SetScenePath(path);
  Refresh();
  view_.Fit();
  // The file name is what follows the last separator: in C:\a\b.json that is at index 4, so
  // substr(5) gives b.json. With no separator npos + 1 wraps to 0 and the whole path is taken. The
  // same idiom is used wherever a name is cut from a path here.
  Record(L"Open " + path.substr(path.find_last_of(L"\\/") + 1));
  history_.MarkSaved(path);
  return true;
}

void MainWindow::StartHistory() {
  // A scene opened earlier has already recorded its own state, so a second first state is not
  // added.
  if (history_.Empty()) {
    Record(L"Start");
    history_.MarkSaved(scenePath_);
  }
}

bool MainWindow::EditingLabel() const {
  return TreeView_GetEditControl(tree_.Window()) != nullptr;
}

// The process id keeps the files of several running hosts apart, and the counter is raised for
// each call, so a name is not used again after its state was dropped. Process 4120 starts with
// tsxhost-4120-1.json.
std::wstring MainWindow::NewSnapshotPath() {
  wchar_t folder[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, folder);
  return std::wstring(folder) + L"tsxhost-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(++snapshotCount_) + L".json";
}

// Writes the whole scene to a temporary file and pushes it as a history state. If the write fails
// nothing is pushed: the change itself stands, but there is no state to come back to.
void MainWindow::Record(const std::wstring& what) {
  const std::wstring snapshot = NewSnapshotPath();
  char error[1024] = {};
  if (refhostSaveSceneFile(ToUtf8(snapshot).c_str(), error, sizeof error) != 0) {
    ShowMessage(L"This change cannot be undone: " + FromUtf8(error));
    return;
  }
  // Push returns the snapshot files of the states it let go; nothing refers to them any longer, so
  // they are deleted here. Files of states still in the history must stay, as Restore loads them.
  for (const std::wstring& dropped : history_.Push({snapshot, scenePath_, what})) {
    DeleteFileW(dropped.c_str());
  }
}

void MainWindow::Restore(const SceneState& state) {
  char error[1024] = {};
  if (refhostLoadSceneFile(ToUtf8(state.snapshot).c_str(), error, sizeof error) != 0) {
    ShowError(L"The scene cannot be brought back.\n\n" + FromUtf8(error));
    return;
  }
  refhostSetMainView(window_);
  // Compared before SetScenePath overwrites the old path. Undoing an edit within one file keeps
  // the user's viewpoint; only stepping across an Open into another file fits the view again.
  const bool otherFile = state.scenePath != scenePath_;
  SetScenePath(state.scenePath);
  Refresh();
  if (otherFile) {
    view_.Fit();
  }
}

void MainWindow::Undo() {
  if (!history_.CanUndo()) {
    return;
  }
  Restore(history_.Undo());
  // UndoneWhat is asked only after Undo has moved the history, since it tells of the step just
  // taken back.
  ShowMessage(L"Undone: " + history_.UndoneWhat());
}

void MainWindow::Redo() {
  if (!history_.CanRedo()) {
    return;
  }
  const SceneState& state = history_.Redo();
  Restore(state);
  ShowMessage(L"Redone: " + state.what);
}

// Removes the selected node, if there is one, and records the result. The label is taken first
// because the node can no longer be looked up after the refresh. ownEdit_ is set around the
// removal so that SceneChanged does not take it for a plug-in's command, which would make
// AfterCommand record it a second time.
void MainWindow::DeleteSelection() {
  const TsxHandle selection = refhostSelection();
  const std::wstring label = SelectionLabel();
  ownEdit_ = true;
  const bool removed = selection != 0 && refhostRemoveNode(selection) == 0;
  ownEdit_ = false;
  if (!removed) {
    ShowMessage(L"Select an object in the tree to delete it.");
    return;
  }
  Refresh();
  Record(label + L" deleted");
  ShowMessage(label + L" deleted");
}

void MainWindow::Rename(TsxHandle node, const std::wstring& name) {
  char old[512] = {};
  RefhostNodeInfo info{};
  refhostNodeInfo(node, &info, old, sizeof old);
  // Ending a label edit without a change adds no history state and no refresh.
  if (name == FromUtf8(old)) {
    return;
  }
  if (refhostRenameNode(node, ToUtf8(name).c_str()) != 0) {
    ShowError(L"The name \"" + name + L"\" is another node's: a scene names each node once.");
    return;
  }
  PostMessageW(window_, WM_RENAME_DONE, 0, 0); // the tree is rebuilt once its label edit has ended
  Record((old[0] == '\0' ? std::wstring(L"(no name)") : FromUtf8(old)) + L" renamed " + name);
  ShowMessage(L"Renamed " + name);
}

// Must run after scene_.Read() and before the next full Refresh: scene_ then holds the new nodes
// while known_ still holds the handles from before the command. Nodes that were already there
// without a name are left unnamed.
void MainWindow::NameMadeObjects() {
  // The objects a command made are the unnamed nodes that were not there before it.
  std::set<std::wstring> taken;
  std::vector<TsxHandle> made;
  for (const SceneNode& node : scene_.nodes) {
    if (!node.name.empty()) {
      taken.insert(node.name);
    } else if (known_.count(node.handle) == 0) {
      made.push_back(node.handle);
    }
  }
  std::wstring report;
  for (const TsxHandle handle : made) {
    const std::wstring name = FirstFreeName(L"Skin", taken);
    // Each name given is added to the taken ones at once, so that two objects made by one command
    // get different names.
    taken.insert(name);
    ownEdit_ = true;
    refhostRenameNode(handle, ToUtf8(name).c_str());
    ownEdit_ = false;
    newest_ = handle;
    int32_t vertices = 0, faces = 0, corners = 0;
    if (refhostPolyhedronSize(handle, &vertices, &faces, &corners) == 0) {
      // The report is overwritten for each object, so after several the last one is told, for
      // example "Skin 2: 8 vertices, 6 faces". It stays empty when the command made none.
      report = name + L": " + std::to_wstring(vertices) + L" vertices, " + std::to_wstring(faces) + L" faces";
    } else {
      report = name + L" made";
    }
  }
  lastMade_ = report;
}

// Looks in scene_, the copy from the last read, so a selection that is not in that copy is given
// as "(nothing)".
std::wstring MainWindow::SelectionLabel() const {
  const TsxHandle selection = refhostSelection();
  for (const SceneNode& node : scene_.nodes) {
    if (node.handle == selection) {
      return node.name.empty() ? L"(no name)" : node.name;
    }
  }
  return L"(nothing)";
}

// The text is kept in message_ because every UpdateStatus, the timer's too, sends it again; it
// stays until another message replaces it.
void MainWindow::ShowMessage(const std::wstring& text) {
  message_ = text;
  UpdateStatus();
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
  // Cleared before reading, so that a change arriving while this refresh runs posts another one
  // and is not lost.
  refreshPosted_ = false;
  // The second Read stands outside the try: if it fails as well, the exception goes on to
  // Procedure or AfterDispatch, which end in NoMemory.
  try {
    scene_.Read();
  } catch (const std::bad_alloc&) {
    // The view's arrays are the largest the host holds: without them the scene's tree may be read.
    view_.Drop();
    scene_.Read();
  }
  if (commandChanged_) {
    // Leaving here also keeps known_ as it was before the command, which NameMadeObjects needs to
    // tell new nodes from old ones.
    return; // the command's objects are named first (AfterDispatch), and the tree shown with their names
  }
  known_.clear();
  for (const SceneNode& node : scene_.nodes) {
    known_.insert(node.handle);
  }
  tree_.Show(scene_, newest_);
  // The old view goes before the geometry is copied for the new one, so that the two never take memory
  // at once; the tree is shown whatever the view finds room for.
  view_.Drop();
  bool shown = false;
  try {
    scene_.ReadGeometry();
    shown = view_.Show(scene_);
  } catch (const std::bad_alloc&) {
  }
  scene_.ReleaseGeometry(); // the view has its own arrays of it now
  UpdateStatus();
  // Told last because the message box runs a message loop of its own; by then the tree, the
  // geometry and the status bar are in a finished state.
  if (!shown) {
    ViewWithoutMemory();
  }
}

void MainWindow::ViewWithoutMemory() {
  ShowMessage(L"Not enough memory to draw the scene");
  TellOnce(L"There is not enough memory to draw the scene, so the view is left empty.\n\nThe scene "
           L"itself is whole: save it, or delete objects, and the view shows it again.");
}

void MainWindow::NoMemory() {
  view_.Drop();
  message_ = L"Not enough memory";
  TellOnce(L"There is not enough memory for that, so it was not done.\n\nThe scene is kept as it was: "
           L"save it, or delete objects to make room. The view is left empty until then.");
}

// Turns the view through 360 degrees in equal steps, 10 degrees each for 36 frames, and adds each
// time divided by the count, so that the sums are means. A count of zero or less draws nothing and
// leaves the times at 0. Without a preview the moving figures are those at rest.
MainWindow::RedrawTimes MainWindow::TimeRedraws(int frames) {
  RedrawTimes times;
  for (int frame = 0; frame < frames; ++frame) {
    view_.Orbit(360.0f / float(frames));
    times.full += view_.DrawTimed(false) / frames;
    times.fullLayers = view_.LastFrameLayers();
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
      // A selected node without a mesh still gets a label; NodeLabel is then given a null mesh.
      const auto mesh = std::find_if(scene_.meshes.begin(), scene_.meshes.end(),
                                     [&](const SceneMesh& m) { return m.handle == selection; });
      figures.selection = NodeLabel(node, mesh == scene_.meshes.end() ? nullptr : &*mesh);
    }
  }
  // The count stored by AfterCommand is shown, not a live one: the timer can fire inside the loop
  // of a command's message box, when the command still holds blocks it will free before it
  // returns.
  figures.outstandingBlocks = blocksAfterCommand_;
  figures.faults = refhostFaultCount();
  if (figures.faults > 0) {
    char text[512] = {};
    // Faults are numbered from 0, so the latest of 3 is number 2.
    refhostFaultText(figures.faults - 1, text, sizeof text);
    figures.latestFault = FromUtf8(text);
  }
  figures.frameMilliseconds = view_.LastFrameMilliseconds();
  figures.frameLayers = view_.LastFrameLayers();
  figures.message = message_;
  figures.mode = view_.GetMode() == GlView::Mode::Shaded      ? L"Shaded"
                 : view_.GetMode() == GlView::Mode::Wireframe ? L"Wireframe"
                                                              : L"See-through";
  status_.Show(figures);
}

// The message loop calls this outside Procedure, whose catch does not reach here, so it needs its
// own. commandChanged_ is cleared on failure; left set, it would make every later dispatch try
// again and every Refresh stop before the tree.
void MainWindow::AfterDispatch(double milliseconds) {
  try {
    AfterCommand(milliseconds);
  } catch (const std::bad_alloc&) {
    commandChanged_ = false;
    NoMemory();
  }
}

// Runs after every dispatched message, so without a change it costs one count and two comparisons.
// When a command changed the scene, the order is fixed: read, name the new nodes against the old
// known_, clear commandChanged_ so that Refresh goes all the way, then record the scene with its
// names in it.
void MainWindow::AfterCommand(double milliseconds) {
  const uint32_t blocks = refhostOutstandingBlocks();
  if (blocks != blocksAfterCommand_) {
    blocksAfterCommand_ = blocks;
    UpdateStatus();
  }
  if (commandChanged_) {
    // The command has returned: its objects get their names, and the change its place in the history.
    scene_.Read();
    NameMadeObjects();
    commandChanged_ = false;
    Refresh();
    Record(lastMade_.empty() ? std::wstring(L"A command's change")
                             : lastMade_.substr(0, lastMade_.find(L':')) + L" made");
    wchar_t time[32];
    swprintf(time, 32, L", in %.0f ms", milliseconds);
    ShowMessage(lastMade_ + (lastMade_.empty() ? L"" : time));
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
  SetScenePath(*path);
  history_.MarkSaved(*path);
  ShowMessage(L"Saved " + *path);
  return true;
}

void MainWindow::SetScenePath(const std::wstring& path) {
  scenePath_ = path;
  SetWindowTextW(window_, path.empty()
                              ? DefaultTitle
                              : (L"tsxhost - " + path.substr(path.find_last_of(L"\\/") + 1)).c_str());
}

std::wstring MainWindow::SceneFolder() const {
  const size_t separator = scenePath_.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring() : scenePath_.substr(0, separator);
}

std::wstring MainWindow::SceneStem() const {
  const std::wstring name = scenePath_.substr(scenePath_.find_last_of(L"\\/") + 1);
  const size_t dot = name.find_last_of(L'.');
  // Only the last extension is cut: a.b.json gives a.b. A name whose only dot comes first, such as
  // .json, is kept whole so that the stem is not empty, and no name at all gives "scene".
  return name.empty() ? L"scene" : dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

std::wstring MainWindow::ProgramFolder() {
  // Room for the longest path Windows allows, so the program's path is not cut off as it could be
  // with MAX_PATH.
  std::vector<wchar_t> path(32768);
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
  const std::wstring program(path.data(), length);
  const size_t separator = program.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring() : program.substr(0, separator);
}

bool MainWindow::MayDropScene() {
  if (!history_.Changed()) {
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

void MainWindow::TellOnce(const wchar_t* text) {
  // The messages of the box's own loop (the status bar's timer, a paint) may run out of memory again:
  // while one such box is up they are told in the status bar only.
  if (memoryBoxUp_) {
    return;
  }
  // Set before the box opens, because the box's loop can lead back here before MessageBoxW
  // returns.
  memoryBoxUp_ = true;
  const OwnedWindowsDisabled modal(window_);
  MessageBoxW(window_, text, MessageTitle, MB_OK | MB_ICONERROR);
  memoryBoxUp_ = false;
}

void MainWindow::ShowError(const std::wstring& text) {
  const OwnedWindowsDisabled modal(window_);
  MessageBoxW(window_, text.c_str(), MessageTitle, MB_OK | MB_ICONERROR);
}

void MainWindow::ShowFault(const std::wstring& text) {
  ShowError(L"A plug-in faulted; the host goes on.\n\n" + text);
  // The faulting call may have changed the scene before it failed, so it is read again.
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
  // If the command changed the scene, commandChanged_ is set and this Refresh stops after reading;
  // AfterCommand finishes the work once the click's dispatch has ended.
  Refresh();
}

void MainWindow::UnloadPlugin(size_t index) {
  if (index < plugins_.size()) {
    // The plug-ins behind this one move down an index, and menu ids and bar clicks are indexes.
    // With three loaded, unloading the first turns the second's id from 411 into 410, so
    // UpdatePlugins must follow every change of plugins_.
    plugins_.erase(plugins_.begin() + std::ptrdiff_t(index)); // tsxDeactivate, then FreeLibrary
    UpdatePlugins();
    Refresh();
  }
}

void MainWindow::UnloadAll() {
  while (!plugins_.empty()) {
    // The plug-in loaded last goes first.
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
  // Removing an item moves the rest up, so position 0 is deleted until none is left.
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

// Asks for the pointer's position itself, since WM_SETCURSOR brings no coordinates. With
// treeWidth_ at 300 the splitter covers x from 300 to 304, over the tree's height only, so the bar
// and the status bar do not count.
bool MainWindow::OnSplitter() const {
  POINT at;
  GetCursorPos(&at);
  ScreenToClient(window_, &at);
  RECT tree;
  GetWindowRect(tree_.Window(), &tree);
  // Both corners of the rectangle are converted from screen to client coordinates, as two points.
  MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&tree), 2);
  return at.x >= treeWidth_ && at.x < treeWidth_ + SplitterWidth && at.y >= tree.top && at.y < tree.bottom;
}

void MainWindow::Layout() {
  RECT client;
  GetClientRect(window_, &client);
  // The status bar is resized first because the height left for the panes depends on its own.
  status_.Resize();
  const int statusHeight = status_.Height();
  const int top = PluginBar::Height;
  const int height = std::max<int>(client.bottom - top - statusHeight, 0);
  MoveWindow(bar_.Window(), 0, 0, client.right, PluginBar::Height, TRUE);
  // Both panes keep at least MinPaneWidth: in a client area 800 wide the tree may take 80 to 715.
  // In one 100 wide the upper bound would be 15, so it is raised to 80; std::clamp needs a lower
  // bound that does not exceed the upper.
  treeWidth_ = std::clamp(treeWidth_, MinPaneWidth,
                          std::max<int>(client.right - SplitterWidth - MinPaneWidth, MinPaneWidth));
  const int viewLeft = treeWidth_ + SplitterWidth;
  MoveWindow(tree_.Window(), 0, top, treeWidth_, height, TRUE);
  MoveWindow(view_.Window(), viewLeft, top, std::max<int>(client.right - viewLeft, 0), height, TRUE);
}

void MainWindow::Command(int id) {
  std::wstring error;
  switch (id) {
  case IdOpenScene:
  case IdOpenObj:
    // The question about unsaved changes comes before the file dialog; going back there leaves the
    // scene open and shows no dialog.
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
    if (const auto path = AskForFile(window_, FileKind::ObjToExport, SceneFolder(), SceneStem() + L".obj")) {
      if (ExportSelectionObj(*path, error)) {
        ShowMessage(L"Exported " + SelectionLabel() + L" to " + *path);
      } else {
        ShowError(L"The selection was not exported.\n\n" + error);
      }
    }
    return;
  case IdExit:
    // Goes through WM_CLOSE so that the menu item asks about unsaved changes and unloads the
    // plug-ins just as the close button does.
    SendMessageW(window_, WM_CLOSE, 0, 0);
    return;
  case IdUndo:
    Undo();
    return;
  case IdRedo:
    Redo();
    return;
  case IdDelete:
    DeleteSelection();
    return;
  case IdRename:
    tree_.EditSelectedLabel();
    return;
  case IdFit:
    view_.Fit();
    return;
  case IdShaded:
  case IdWireframe:
  case IdSeeThrough:
    view_.SetMode(id == IdShaded      ? GlView::Mode::Shaded
                  : id == IdWireframe ? GlView::Mode::Wireframe
                                      : GlView::Mode::SeeThrough);
    CheckMenuRadioItem(viewMenu_, IdShaded, IdSeeThrough, id, MF_BYCOMMAND);
    UpdateWindow(view_.Window()); // drawn in the new mode before the status bar names it
    UpdateStatus();
    return;
  case IdSectionsFilled: {
    // The menu item's check mark is the state: it is read and turned round, then passed to the
    // view.
    const bool filled = (GetMenuState(viewMenu_, IdSectionsFilled, MF_BYCOMMAND) & MF_CHECKED) == 0;
    CheckMenuItem(viewMenu_, IdSectionsFilled, MF_BYCOMMAND | (filled ? MF_CHECKED : MF_UNCHECKED));
    view_.SetSectionsFilled(filled);
    UpdateWindow(view_.Window());
    UpdateStatus();
    return;
  }
  case IdLoadPlugin:
    if (const auto path = AskForFile(window_, FileKind::Plugin, ProgramFolder())) {
      LoadPlugin(*path);
    }
    return;
  }
  // Ids 410 to 473 stand for plug-ins 0 to 63; UnloadPlugin ignores an index with no plug-in
  // behind it.
  if (id >= IdUnloadPlugin && id < IdUnloadPlugin + 64) {
    UnloadPlugin(size_t(id - IdUnloadPlugin));
  }
}

LRESULT CALLBACK MainWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    // Messages sent during CreateWindowExW are handled before it returns, so window_ is set here
    // and not left to the assignment in Create. Messages that come before WM_NCCREATE find no
    // object and get the default handling.
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  // No exception leaves a window procedure: the system's frames between it and the message loop cannot
  // pass one on. An allocation that failed is said and the host goes on.
  try {
    return self->Handle(message, wParam, lParam);
  } catch (const std::bad_alloc&) {
    self->NoMemory();
    return 0;
  }
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_SETCURSOR:
    if (reinterpret_cast<HWND>(wParam) == window_ && LOWORD(lParam) == HTCLIENT && OnSplitter()) {
      SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
      return TRUE;
    }
    break;
  case WM_LBUTTONDOWN:
    if (OnSplitter()) {
      splitting_ = true;
      SetCapture(window_);
    }
    return 0;
  case WM_MOUSEMOVE:
    if (splitting_) {
      // With the mouse captured the pointer can be left of the window, so the coordinate is read
      // as signed: 65526 becomes -10. Taking off half the splitter keeps it centred under the
      // pointer, and Layout brings the width back into range.
      treeWidth_ = short(LOWORD(lParam)) - SplitterWidth / 2;
      Layout();
    }
    return 0;
  case WM_LBUTTONUP:
  case WM_CAPTURECHANGED:
    if (splitting_) {
      // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this case; that
      // second pass then finds nothing to do.
      splitting_ = false;
      if (message == WM_LBUTTONUP) {
        ReleaseCapture();
      }
    }
    return 0;
  case WM_DROPFILES: {
    // A file dropped on the window: a scene (or OBJ sections) opens, a plug-in loads.
    const auto drop = reinterpret_cast<HDROP>(wParam);
    std::vector<wchar_t> path(32768, L'\0');
    // Only the first of several dropped files is taken, and its path is copied out before
    // DragFinish frees the drop.
    const UINT length = DragQueryFileW(drop, 0, path.data(), UINT(path.size()));
    DragFinish(drop);
    const std::wstring file(path.data(), length);
    if (file.empty()) {
      return 0;
    }
    SetForegroundWindow(window_);
    const bool plugin = file.size() > 4 && (CompareStringOrdinal(file.c_str() + file.size() - 4, 4, L".tsx",
                                                                 4, TRUE) == CSTR_EQUAL);
    // A plug-in joins the scene that is open, so nothing is asked; any other file would replace
    // the scene and goes through MayDropScene first.
    if (plugin) {
      LoadPlugin(file);
    } else if (MayDropScene()) {
      OpenScene(file);
    }
    return 0;
  }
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
    // For a selection made in the tree only the view and the status bar are brought up to date; a
    // full Refresh would rebuild the tree inside its own notification.
    if (tree_.OnNotify(header, result)) {
      view_.ShowSelection(scene_, refhostSelection());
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
  case WM_VIEW_PICKED:
    refhostSelect(TsxHandle(wParam));
    Refresh();
    return 0;
  case WM_VIEW_NO_MEMORY:
    ViewWithoutMemory();
    return 0;
  case WM_SCENE_CHANGED:
  case WM_RENAME_DONE:
    Refresh();
    return 0;
  case WM_TIMER:
    if (wParam == StatusTimer) {
      UpdateStatus();
    }
    return 0;
  case WM_CLOSE:
    if (!MayDropScene()) {
      // Returning without DestroyWindow keeps the window open.
      return 0;
    }
    // The plug-ins go first, while their windows' owner still exists: each is deactivated and unloaded,
    // and its unload destroys its windows.
    UnloadAll();
    DestroyWindow(window_);
    return 0;
  case WM_DESTROY:
    KillTimer(window_, StatusTimer);
    // The callback holds a pointer to this object, so it is taken back before the object can go.
    refhostSetSceneChangedCallback(nullptr, nullptr);
    refhostSetMainView(nullptr);
    // The snapshots serve only this run's undo, so the ones still in the history are deleted with
    // the window; Record has deleted the dropped ones already.
    for (const std::wstring& snapshot : history_.Snapshots()) {
      DeleteFileW(snapshot.c_str());
    }
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

} // namespace tsxhost
