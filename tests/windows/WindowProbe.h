// WindowProbe.h - reading windows as the user sees them, and the fixture that plays the host.
#ifndef VELDAMO_TESTS_WINDOWS_WINDOW_PROBE_H
#define VELDAMO_TESTS_WINDOWS_WINDOW_PROBE_H

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/windows/Plugin.h"

inline constexpr wchar_t MainFormClass[] = L"TTsxMainForm";
inline constexpr wchar_t AboutFormClass[] = L"TTsxAboutForm";

std::wstring ClassNameOf(HWND window);
std::wstring TextOf(HWND window);
// Top-level windows of the calling thread with this class name (hidden ones included).
std::vector<HWND> ThreadWindows(const wchar_t* className);
// The one such window, 0 when there is none.
HWND ThreadWindow(const wchar_t* className);
// Children in the order of the window list (the tab order).
std::vector<HWND> ChildrenOf(HWND window);
// True when `upper` comes before `lower` in the top-level window list, i.e. lies in front of it.
bool IsInFrontOf(HWND upper, HWND lower);
RECT WindowRectOf(HWND window);
SIZE ClientSizeOf(HWND window);
// A child's rectangle in its parent's client coordinates.
RECT ChildRectOf(HWND child);
LOGFONTW FontOf(HWND window);
// Handles every message that is waiting, so that what the tests look at is painted and current.
void PumpMessages();
// Clicks a button as the user does, by the button's own message; returns when the click has been handled.
void Click(HWND button);
// Clicks the title bar's close box: pressed where the window's own hit test finds the box, released
// there, through the system's handling of the title bar. False when the window shows no close box.
bool ClickCloseBox(HWND window);
// Chooses Close in the window's system menu, which sends the item's command to the window. False when
// the window has no system menu or its Close is missing or disabled.
bool ChooseSystemMenuClose(HWND window);

// The host side of every test with the plug-in: the reference host's main view is made, the scene is
// emptied, and the plug-in is loaded; at the end it is unloaded.
class HostTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  void LoadScene(const std::string& exampleFile);

  HWND MainView() const { return mainView_; }
  HWND OpenMainForm();  // tsxOnLeftClick, then the tool window
  HWND OpenAboutForm(); // tsxOnRightClick, then the about window

  Plugin plugin_;

private:
  HWND mainView_ = nullptr;
};

#endif
