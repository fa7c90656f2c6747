/*
 * Builds a window and its controls from a layout resource and runs their events. LoadLayout makes
 * the control objects, fonts and icons but no window, and needs the handlers set beforehand. The
 * first call of Handle() makes the form's window and then those of its controls. WindowProcedure
 * finds the form through the window's user data and passes messages to HandleMessage, which leads
 * on to clicks, dialog keys and focus changes. The form, controls and fonts outlive the window, so
 * it can be made again from the same state.
 */
#include "toolkit/Form.h"

#include <algorithm>

#include "toolkit/Fonts.h"
#include "toolkit/Resources.h"
#include "toolkit/Text.h"

namespace toolkit {

namespace {

int SystemColorIndex(SystemColor color) {
  switch (color) {
  case SystemColor::ButtonFace:
    return COLOR_BTNFACE;
  case SystemColor::WindowText:
    return COLOR_WINDOWTEXT;
  }
  return COLOR_BTNFACE;
}

int ScreenPixelsPerInch() {
  HDC screen = GetDC(nullptr);
  const int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return pixelsPerInch > 0 ? pixelsPerInch : 96;
}

} // namespace

TForm::TForm(TApplication& owner) : owner_(owner) {}

TForm::~TForm() {
  // The window goes while the controls and fonts are still alive: its WM_DESTROY calls every
  // control, and the child windows reach their TControl through their user data until they are
  // gone.
  if (handle_)
    DestroyWindow(handle_);
  controls_.clear();
  for (HFONT font : controlFonts_)
    if (font)
      DeleteObject(font);
  if (font_)
    DeleteObject(font_);
  if (icon_)
    DestroyIcon(icon_);
  if (smallIcon_)
    DestroyIcon(smallIcon_);
}

void TForm::SetHandler(std::string name, std::function<void()> handler) {
  // A second handler of the same name replaces the first, but controls already loaded keep the
  // copy they were given.
  handlers_[std::move(name)] = std::move(handler);
}

void TForm::LoadLayout(const wchar_t* resourceName) {
  const HINSTANCE module = owner_.Module();
  layout_ = ScaleLayout(ParseLayout(ModuleResource(module, resourceName, RT_RCDATA)), ScreenPixelsPerInch());
  font_ = CreateLayoutFont(layout_.font);
  if (!layout_.icon.empty()) {
    const std::wstring iconName = Utf8ToWide(layout_.icon);
    icon_ = static_cast<HICON>(LoadImageW(module, iconName.c_str(), IMAGE_ICON, 32, 32, 0));
    smallIcon_ =
        static_cast<HICON>(LoadImageW(module, iconName.c_str(), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                      GetSystemMetrics(SM_CYSMICON), 0));
    // Only the large icon is required; CreateHandle uses it in place of a missing small one.
    if (!icon_)
      throw std::runtime_error("the icon " + layout_.icon + " is missing");
  }
  for (const ControlLayout& control : layout_.controls) {
    std::unique_ptr<TControl> made;
    switch (control.kind) {
    case ControlKind::Button:
      made = std::make_unique<TButton>(control);
      break;
    case ControlKind::CheckBox:
      made = std::make_unique<TCheckBox>(control);
      break;
    case ControlKind::Image:
      made = std::make_unique<TImage>(control, module);
      break;
    }
    if (!control.onClick.empty()) {
      const auto handler = handlers_.find(control.onClick);
      if (handler == handlers_.end())
        throw std::logic_error("the form has no handler " + control.onClick);
      made->OnClick = handler->second;
    }
    controls_.push_back(std::move(made));
    // An entry is added even when the control has no font of its own, because CreateHandle and the
    // controls share one index. Null stands for the form's font.
    controlFonts_.push_back(control.font ? CreateLayoutFont(*control.font) : nullptr);
  }
}

TControl* TForm::FindControl(std::string_view name) const {
  for (const auto& control : controls_)
    if (control->Name() == name)
      return control.get();
  return nullptr;
}

void TForm::CreateParams(TCreateParams& params) {
  params.WinClassName = Utf8ToWide(layout_.className);
  params.Caption = Utf8ToWide(layout_.caption);
  params.Style = WS_CLIPCHILDREN | WS_CAPTION;
  params.ExStyle = WS_EX_CONTROLPARENT;
  if (layout_.border == BorderStyle::Dialog) {
    // A dialog frame: fixed size, and no icon in the title bar.
    params.Style |= WS_POPUP;
    params.ExStyle |= WS_EX_DLGMODALFRAME;
  }
  if (layout_.systemMenu)
    params.Style |= WS_SYSMENU;
  if (layout_.minimizeBox)
    params.Style |= WS_MINIMIZEBOX;
  if (layout_.maximizeBox)
    params.Style |= WS_MAXIMIZEBOX;
  // The layout gives the client size and the frame is added around it, so this comes after the
  // last style bit. A 300 by 200 client whose outer rectangle became (-3, -25, 303, 203) makes a
  // window of 306 by 228.
  RECT outer{0, 0, layout_.clientWidth, layout_.clientHeight};
  AdjustWindowRectEx(&outer, params.Style, FALSE, params.ExStyle);
  params.X = layout_.left;
  params.Y = layout_.top;
  params.Width = outer.right - outer.left;
  params.Height = outer.bottom - outer.top;
  params.WndParent = owner_.Handle();
}

HWND TForm::Handle() {
  if (!handle_)
    CreateHandle();
  return handle_;
}

void TForm::CreateHandle() {
  TCreateParams params;
  CreateParams(params);
  owner_.RegisterWindowClass(params.WinClassName, WindowProcedure);
  // WindowProcedure stores the handle as soon as the window exists (WM_NCCREATE).
  CreateWindowExW(params.ExStyle, params.WinClassName.c_str(), params.Caption.c_str(), params.Style, params.X,
                  params.Y, params.Width, params.Height, params.WndParent, nullptr, owner_.Module(), this);
  // The stored handle is the one tested: WM_NCCREATE sets it and WM_NCDESTROY clears it again if
  // the window goes during its creation.
  if (!handle_)
    throw std::runtime_error("the window " + layout_.className + " cannot be made");
  SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  if (icon_ && layout_.border != BorderStyle::Dialog) {
    SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_ ? smallIcon_ : icon_));
  }
  for (size_t i = 0; i < controls_.size(); ++i)
    controls_[i]->CreateHandle(handle_, owner_.Module(), controlFonts_[i] ? controlFonts_[i] : font_);
  // The tab order is the order of the children: the controls that take focus go last, in tab order.
  std::vector<TControl*> tabStops;
  for (const auto& control : controls_)
    if (control->Layout().tabOrder)
      tabStops.push_back(control.get());
  std::sort(tabStops.begin(), tabStops.end(),
            [](TControl* a, TControl* b) { return *a->Layout().tabOrder < *b->Layout().tabOrder; });
  // Each control goes below the one before, so orders 2, 0, 1 end up as 0, 1, 2 from top to
  // bottom, which is the way Tab walks.
  for (TControl* control : tabStops)
    SetWindowPos(control->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm::Show() {
  // Makes the window at the first showing, so LoadLayout must have run by now.
  HWND window = Handle();
  ShowWindow(window, SW_SHOWNORMAL);
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void TForm::Hide() {
  if (handle_)
    ShowWindow(handle_, SW_HIDE);
}

// Closing only hides the form; the window and the state of its controls stay for the next Show().
void TForm::Close() {
  Hide();
}

bool TForm::Visible() const {
  return handle_ && IsWindowVisible(handle_);
}

TButton* TForm::ButtonOf(HWND window) const {
  // Null is kept out because a control without a window has a null handle too and would match it.
  return window ? dynamic_cast<TButton*>(ControlOf(window)) : nullptr;
}

TButton* TForm::ButtonWith(bool (TButton::*role)() const) const {
  // If several buttons have the role, the first in layout order is taken.
  for (const auto& control : controls_)
    if (auto* button = dynamic_cast<TButton*>(control.get()); button && (button->*role)())
      return button;
  return nullptr;
}

void TForm::ShowDefaultButtonFor(HWND focus) {
  const TButton* focusedButton = ButtonOf(focus);
  // A focused button takes the heavy frame from the layout's default button, which gets it back
  // when the focus moves to another kind of control. HandleDialogKey picks the button for Enter by
  // the same rule, so the frame shows what Enter will press.
  for (const auto& control : controls_)
    if (auto* button = dynamic_cast<TButton*>(control.get()))
      button->ShowAsDefault(focusedButton ? button == focusedButton : button->IsDefault());
}

void TForm::RestoreFocus() {
  HWND target = focused_;
  // The remembered control may have been hidden or disabled since; then the first tab stop gets
  // the focus.
  if (!target || !IsChild(handle_, target) || !IsWindowVisible(target) || !IsWindowEnabled(target))
    target = GetNextDlgTabItem(handle_, nullptr, FALSE);
  if (target)
    SetFocus(target);
}

void TForm::HandleDialogKey(DialogKey key) {
  HWND focus = GetFocus();
  // A focus outside this form counts as none.
  if (focus != handle_ && !IsChild(handle_, focus))
    focus = nullptr;
  auto press = [](TControl* control) {
    // The key never reaches the button's own window, so a disabled button has to be refused here.
    if (control && IsWindowEnabled(control->Handle()))
      control->Click();
  };
  switch (key) {
  case DialogKey::Next:
  case DialogKey::Previous: {
    // The form is not one of its own tab stops; starting from null gives the first one, or the
    // last when going back.
    HWND from = focus == handle_ ? nullptr : focus;
    if (HWND next = GetNextDlgTabItem(handle_, from, key == DialogKey::Previous))
      SetFocus(next);
    // The keyboard is in use: show where its focus is, as a dialog does once Tab is pressed.
    SendMessageW(handle_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    break;
  }
  case DialogKey::Enter:
    // With neither a focused nor a default button, press gets null and nothing happens.
    press(ButtonOf(focus) ? ButtonOf(focus) : ButtonWith(&TButton::IsDefault));
    break;
  case DialogKey::Escape:
    // A cancel button that is disabled still takes the key, so Escape then does nothing and the
    // form stays open.
    if (TButton* cancel = ButtonWith(&TButton::IsCancel))
      press(cancel);
    else
      Close();
    break;
  case DialogKey::None:
    break;
  }
}

void TForm::NoteHandleDestroying() {
  // Keep what the user left, so that a window made anew comes back the same.
  RECT outer;
  if (GetWindowRect(handle_, &outer)) {
    layout_.left = outer.left;
    layout_.top = outer.top;
  }
  // At WM_DESTROY the child windows still exist, so a check box can read its tick before it drops
  // its handle.
  for (const auto& control : controls_)
    control->HandleDestroying();
  focused_ = nullptr;
}

TControl* TForm::ControlOf(HWND window) const {
  for (const auto& control : controls_)
    if (control->Handle() == window)
      return control.get();
  return nullptr;
}

COLORREF TForm::TextColorOf(HWND window) const {
  const TControl* control = ControlOf(window);
  const FontDescription& font = control && control->Layout().font ? *control->Layout().font : layout_.font;
  return GetSysColor(SystemColorIndex(font.color));
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_COMMAND:
    // Menu commands carry no window in lParam, and their high word can equal BN_CLICKED, which is
    // 0; hence both tests.
    if (lParam && HIWORD(wParam) == BN_CLICKED) {
      if (TControl* control = ControlOf(reinterpret_cast<HWND>(lParam)))
        control->Click();
      return 0;
    }
    break;
  case WM_CLOSE:
    Close();
    return 0;
  case DialogKeyMessage:
    HandleDialogKey(DialogKey(wParam));
    return 0;
  case ControlFocusMessage:
    // Remembered so that RestoreFocus can return here when the form is activated again.
    focused_ = reinterpret_cast<HWND>(lParam);
    ShowDefaultButtonFor(focused_);
    return 0;
  case WM_SETFOCUS: // the form was activated: the focus belongs to one of its controls
    RestoreFocus();
    return 0;
  case WM_GETFONT: // the system keeps no font for a top-level window
    return reinterpret_cast<LRESULT>(font_);
  case WM_ERASEBKGND: {
    RECT client;
    GetClientRect(handle_, &client);
    FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(SystemColorIndex(layout_.color)));
    // Nonzero tells the system that the background is done.
    return 1;
  }
  case WM_CTLCOLORSTATIC:
  case WM_CTLCOLORBTN: {
    HDC context = reinterpret_cast<HDC>(wParam);
    SetTextColor(context, TextColorOf(reinterpret_cast<HWND>(lParam)));
    // The text background matches the returned brush, so captions show no box of another colour.
    SetBkColor(context, GetSysColor(SystemColorIndex(layout_.color)));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(SystemColorIndex(layout_.color)));
  }
  case WM_DESTROY:
    NoteHandleDestroying();
    break;
  case WM_NCDESTROY: {
    // The field is cleared before the last default handling, which still needs the handle.
    // Clearing the user data keeps later messages away from the form.
    HWND window = handle_;
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    handle_ = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  }
  return DefWindowProcW(handle_, message, wParam, lParam);
}

LRESULT CALLBACK TForm::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->handle_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages can arrive before WM_NCCREATE has stored the form; they get the default handling.
  if (!form)
    return DefWindowProcW(window, message, wParam, lParam);
  // The one place where an exception of a window event ends: none may pass into the system's code.
  try {
    return form->HandleMessage(message, wParam, lParam);
  } catch (...) {
    form->Owner().HandleException();
    return 0;
  }
}

} // namespace toolkit
