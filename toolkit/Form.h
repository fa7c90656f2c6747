// Form.h - a top-level window built from a stored layout.
//
// A form is made hidden. Its window (the handle) is made when it is first needed, at the latest when
// the form is first shown, and made anew whenever it was destroyed from outside (an owner window that
// goes takes its owned windows with it); each time, CreateParams gives the parameters. Closing hides.
//
// The keyboard works as in a dialog (see DialogKeys.h): Tab and Shift+Tab move the focus through the
// controls in tab order, Space presses the focused button or ticks the focused box, Enter presses the
// focused push button or else the default button, Escape presses the cancel button or else closes the
// form. The focused push button shows as the default one while it has the focus; when the form is
// activated again the focus returns to the control that had it.
#ifndef VELDAMO_TOOLKIT_FORM_H
#define VELDAMO_TOOLKIT_FORM_H

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

#include "toolkit/Application.h"
#include "toolkit/Controls.h"
#include "toolkit/DialogKeys.h"
#include "toolkit/Layout.h"

namespace toolkit {

// The parameters of the system call that makes a form's window.
struct TCreateParams {
  std::wstring Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0; // the window's outer rectangle
  HWND WndParent = nullptr;                // for a top-level window: its owner
  std::wstring WinClassName;
};

class TForm {
public:
  explicit TForm(TApplication& owner);
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  TApplication& Owner() const { return owner_; }

  // Makes the form visible, making its window when there is none, and brings it to the front.
  void Show();
  // Makes the form invisible; its window, position and control states stay.
  void Hide();
  // Closes the form, which for these forms (not modal, not the application's main form) hides it.
  void Close();
  bool Visible() const;

  // The window, made when there is none.
  HWND Handle();
  bool HandleAllocated() const { return handle_ != nullptr; }

  const FormLayout& Layout() const { return layout_; }
  HFONT Font() const { return font_; }
  HICON Icon() const { return icon_; }
  TControl* FindControl(std::string_view name) const;

protected:
  // Fills the parameters for the window from the layout. The application object is the default
  // owner; in a library it has no window, so the default owner is none.
  virtual void CreateParams(TCreateParams& params);

  // Handlers are named in the layout ("on-click Button1Click"); set them before LoadLayout.
  void SetHandler(std::string name, std::function<void()> handler);
  // Builds the form from the RCDATA resource `resourceName` of the application's module.
  void LoadLayout(const wchar_t* resourceName);

  // The control of the layout named `name`, of kind Control; throws when there is none.
  template <class Control> Control& Component(std::string_view name) const {
    auto* control = dynamic_cast<Control*>(FindControl(name));
    if (!control)
      throw std::logic_error("the layout has no suitable control " + std::string(name));
    return *control;
  }

private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateHandle();
  void NoteHandleDestroying();
  void HandleDialogKey(DialogKey key);
  // Gives the focus to the control that last had it, else to the first in tab order.
  void RestoreFocus();
  // The heavy frame on the focused push button, else on the default button.
  void ShowDefaultButtonFor(HWND focus);
  TButton* ButtonOf(HWND window) const;
  // The button of that role (TButton::IsDefault, TButton::IsCancel), if the layout gives one.
  TButton* ButtonWith(bool (TButton::*role)() const) const;
  TControl* ControlOf(HWND window) const;
  COLORREF TextColorOf(HWND control) const;

  TApplication& owner_;
  FormLayout layout_; // as scaled for the screen; left and top follow the window while it is made
  std::vector<std::unique_ptr<TControl>> controls_;
  std::map<std::string, std::function<void()>, std::less<>> handlers_;
  std::vector<HFONT> controlFonts_; // one per control: its own font, or 0 for the form's
  HFONT font_ = nullptr;
  HICON icon_ = nullptr, smallIcon_ = nullptr;
  HWND handle_ = nullptr;
  HWND focused_ = nullptr; // the control that last had the focus
};

} // namespace toolkit

#endif
