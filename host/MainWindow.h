// MainWindow.h - tsxhost's main window, a modeller's: the menu, the plug-in bar, the scene tree, the 3D
// view and the status bar. It is the host's main view: the window tsxGetMainViewHwnd gives, so the
// plug-ins' windows are owned by it.
#ifndef VELDAMO_HOST_MAINWINDOW_H
#define VELDAMO_HOST_MAINWINDOW_H

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <windows.h>

#include "host/EditHistory.h"
#include "host/GlView.h"
#include "host/PluginBar.h"
#include "host/PluginModule.h"
#include "host/SceneModel.h"
#include "host/SceneTree.h"
#include "host/StatusBar.h"

namespace tsxhost {

constexpr wchar_t MainWindowClass[] = L"TsxHostMainWindow";
constexpr wchar_t MessageTitle[] = L"tsxhost";

class MainWindow {
public:
  // Makes the window (hidden); false when it or its view cannot be made, with the reason.
  bool Create(HINSTANCE instance, std::wstring& error);
  HWND Window() const { return window_; }
  HACCEL Accelerators() const { return accelerators_; }

  // Loads a plug-in; a refusal is shown in a message box and the host goes on.
  void LoadPlugin(const std::wstring& path);
  // Opens a scene file or OBJ sections; a refusal is shown and the current scene kept.
  bool OpenScene(const std::wstring& path);
  // Selects the node of that name; an unknown name is shown.
  void Select(const std::wstring& name);
  // Reads the scene anew into the tree, the view and the status bar.
  void Refresh();
  void Fit() { view_.Fit(); }
  HWND ViewWindow() const { return view_.Window(); }
  // Draws `frames` frames while turning the view once round; gives their mean times in milliseconds, at
  // rest and while moving (the preview of a large scene).
  struct RedrawTimes {
    double full = 0, moving = 0;
    size_t fullPrimitives = 0, movingPrimitives = 0; // triangles and edges drawn
    size_t fullLayers = 1;                           // the contexts that drew a frame at rest
  };
  RedrawTimes TimeRedraws(int frames);

  // Shows a fault that left a plug-in (from an entry point or one of its windows).
  void ShowFault(const std::wstring& text);
  // Called by the message loop after each message it dispatched: a plug-in's command (from an entry
  // point or from one of its windows) runs inside one dispatch, so the figures read here are those
  // after the command. The modal loops of the command's own message boxes never call it.
  void AfterDispatch(double milliseconds);
  // Keeps the scene as it stands as the first state of the history (after the command line's scene).
  void StartHistory();
  // True while a tree label is being edited: its keys (Delete, F2) are the edit box's, not commands.
  bool EditingLabel() const;
  // What the host does when an allocation of its own fails (std::bad_alloc): the view lets the scene's
  // geometry go, to give the memory back, and a message says what was not done. The scene itself is the
  // reference host's and stays whole; nothing that was saved or can be undone is lost.
  void NoMemory();

private:
  static LRESULT CALLBACK Procedure(HWND, UINT, WPARAM, LPARAM);
  static void TSXAPI SceneChanged(void* context);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Layout();
  bool OnSplitter() const; // the pointer is over the splitter between the tree and the view
  void Command(int id);
  void CallPlugin(size_t index, bool left);
  void UnloadPlugin(size_t index);
  void UnloadAll();
  void UpdatePlugins(); // the bar and the Plug-ins menu
  void UpdateStatus();
  void ShowError(const std::wstring& text);
  // The view's geometry could not be made: said once per refresh, the view is left empty.
  void ViewWithoutMemory();
  // A message box about memory, unless one is up already.
  void TellOnce(const wchar_t* text);
  // AfterDispatch's work.
  void AfterCommand(double milliseconds);
  // Asks for a file and saves the scene in it; false when the user cancelled or the save failed.
  bool SaveSceneAs();
  // Before the scene is dropped: true when it has not changed since it was opened or saved, or the user
  // saved it or chose to drop the changes; false when they went back (or the save failed).
  bool MayDropScene();
  // The history: the scene as it stands kept as a new state, and an earlier or later one brought back.
  void Record(const std::wstring& what);
  void Restore(const SceneState& state);
  std::wstring NewSnapshotPath();
  void Undo();
  void Redo();
  void DeleteSelection();
  void Rename(TsxHandle node, const std::wstring& name);
  // Names the objects the last command made "Skin 1", "Skin 2", ..., and says what was made.
  void NameMadeObjects();
  std::wstring SelectionLabel() const;
  // The status bar's message part.
  void ShowMessage(const std::wstring& text);
  // The scene's file: shown in the title; its folder and name start the file dialogs.
  void SetScenePath(const std::wstring& path);
  std::wstring SceneFolder() const; // "" for a scene of no file
  std::wstring SceneStem() const;   // its name without the extension, "scene" for none
  static std::wstring ProgramFolder();

  HWND window_ = nullptr;
  HMENU pluginsMenu_ = nullptr;
  HMENU editMenu_ = nullptr;
  HMENU viewMenu_ = nullptr;
  HACCEL accelerators_ = nullptr;
  SceneModel scene_;
  SceneTree tree_;
  PluginBar bar_;
  GlView view_;
  StatusBar status_;
  std::vector<std::unique_ptr<PluginModule>> plugins_;
  bool refreshPosted_ = false;
  uint32_t blocksAfterCommand_ = 0;
  EditHistory history_;
  unsigned snapshotCount_ = 0;
  bool commandChanged_ = false;         // a command (of a plug-in) added objects: handled after it returns
  bool ownEdit_ = false;                // the host itself changes the scene: not a command's change
  std::unordered_set<TsxHandle> known_; // the nodes shown before the last command
  TsxHandle newest_ = 0;
  int treeWidth_ = 300;
  bool splitting_ = false;
  bool memoryBoxUp_ = false;
  std::wstring lastMade_, message_;
  std::wstring scenePath_; // where it was opened from or saved to, "" for none
};

} // namespace tsxhost

#endif
