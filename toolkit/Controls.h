// Controls.h - the controls a form is built from: push button, check box, picture.
#ifndef VELDAMO_TOOLKIT_CONTROLS_H
#define VELDAMO_TOOLKIT_CONTROLS_H

#include <functional>
#include <string>

#include <windows.h>

#include "toolkit/Layout.h"

namespace toolkit {

// Sent to a control's parent when the control has taken the keyboard focus; lParam is its window.
inline constexpr UINT ControlFocusMessage = WM_USER + 0x201;

// A child window of a form. The control outlives its window: the form makes the window when it
// makes its own and the control keeps its state across that.
class TControl {
public:
  explicit TControl(const ControlLayout& layout);
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  const std::string& Name() const { return layout_.name; }
  const ControlLayout& Layout() const { return layout_; }
  HWND Handle() const { return handle_; }

  // Makes the window as a child of `parent` with `font` (owned by the caller, may be 0).
  void CreateHandle(HWND parent, HINSTANCE module, HFONT font);
  // Called before the parent window goes; the system destroys the child window itself.
  virtual void HandleDestroying() { handle_ = nullptr; }

  // Runs the click handler, if there is one.
  virtual void Click();
  std::function<void()> OnClick;

protected:
  virtual const wchar_t* WindowClass() const = 0;
  virtual DWORD WindowStyle() const = 0;
  virtual void HandleCreated() {}
  // Before the window is made only.
  void SetSize(int width, int height) {
    layout_.bounds.width = width;
    layout_.bounds.height = height;
  }

private:
  // Passes every message on to the system's class, and tells the parent when the focus came.
  static LRESULT CALLBACK ControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  ControlLayout layout_;
  HWND handle_ = nullptr;
  WNDPROC classProcedure_ = nullptr;
};

// A push button; the layout may make it the default button (Enter) or the cancel button (Escape).
class TButton : public TControl {
public:
  using TControl::TControl;

  bool IsDefault() const { return Layout().isDefault; }
  bool IsCancel() const { return Layout().isCancel; }
  // Draws the button with the default button's heavy frame, or without it.
  void ShowAsDefault(bool shown);

protected:
  const wchar_t* WindowClass() const override { return L"BUTTON"; }
  DWORD WindowStyle() const override { return IsDefault() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON; }
};

// A two-state check box with its caption to the right of the box; starts unticked.
class TCheckBox : public TControl {
public:
  using TControl::TControl;

  bool Checked() const;
  void SetChecked(bool checked);
  void HandleDestroying() override;

protected:
  const wchar_t* WindowClass() const override { return L"BUTTON"; }
  DWORD WindowStyle() const override { return BS_AUTOCHECKBOX; }
  void HandleCreated() override;

private:
  bool checked_ = false; // the state while there is no window
};

// A picture control showing a bitmap file stored as a module resource.
class TImage : public TControl {
public:
  // Loads the layout's picture from `module`; with auto-size the control takes the picture's size.
  TImage(const ControlLayout& layout, HINSTANCE module);
  ~TImage() override;

  HBITMAP Picture() const { return picture_; }
  int PictureWidth() const { return pictureWidth_; }
  int PictureHeight() const { return pictureHeight_; }

protected:
  const wchar_t* WindowClass() const override { return L"STATIC"; }
  DWORD WindowStyle() const override;
  void HandleCreated() override;

private:
  HBITMAP picture_ = nullptr;
  int pictureWidth_ = 0, pictureHeight_ = 0;
};

} // namespace toolkit

#endif
