/*
 * Wraps the system's BUTTON and STATIC windows in objects that keep their state while no window
 * exists. CreateHandle makes the window, sets its font, puts ControlProcedure in front of the
 * class's own procedure and ends with HandleCreated, where a check box restores its tick and an
 * image hands over its bitmap. HandleDestroying must run while the window still exists, so that
 * the tick can be read back.
 */
#include "toolkit/Controls.h"

#include <cstring>
#include <stdexcept>

#include "toolkit/Resources.h"
#include "toolkit/Text.h"

namespace toolkit {

TControl::TControl(const ControlLayout& layout) : layout_(layout) {}

TControl::~TControl() = default;

void TControl::CreateHandle(HWND parent, HINSTANCE module, HFONT font) {
  // The tab order is tested for being present, so a control with order 0 is a tab stop too.
  DWORD style = WS_CHILD | WS_VISIBLE | WindowStyle();
  if (layout_.tabOrder)
    style |= WS_TABSTOP;
  const Bounds& bounds = layout_.bounds;
  handle_ = CreateWindowExW(0, WindowClass(), Utf8ToWide(layout_.caption).c_str(), style, bounds.left,
                            bounds.top, bounds.width, bounds.height, parent, nullptr, module, nullptr);
  if (!handle_)
    throw std::runtime_error("the control " + layout_.name + " cannot be made");
  if (font)
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // The form follows the focus among its controls (the default button's frame goes with it), and the
  // system's classes tell nobody of it: listen in on the control's messages.
  SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // This follows the user data because ControlProcedure takes the control from there without a
  // null check.
  classProcedure_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlProcedure)));
  HandleCreated();
}

LRESULT CALLBACK TControl::ControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* control = reinterpret_cast<TControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  const WNDPROC classProcedure = control->classProcedure_;
  if (message == WM_NCDESTROY) {
    // The window goes; the control may stay, to make it anew.
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(classProcedure));
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  }
  // Uses the local copy of the class procedure, since WM_NCDESTROY has just cut the link to the
  // control. The class handles WM_SETFOCUS before the parent hears of it, as the parent may then
  // restyle the button.
  const LRESULT result = CallWindowProcW(classProcedure, window, message, wParam, lParam);
  if (message == WM_SETFOCUS)
    SendMessageW(GetParent(window), ControlFocusMessage, 0, reinterpret_cast<LPARAM>(window));
  return result;
}

void TControl::Click() {
  if (OnClick)
    OnClick();
}

void TButton::ShowAsDefault(bool shown) {
  if (!Handle())
    return;
  const LONG wanted = shown ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  // The mask leaves only the button type to compare, so a button that already has the wanted frame
  // is not redrawn at every focus change.
  if ((GetWindowLongW(Handle(), GWL_STYLE) & BS_TYPEMASK) != wanted)
    SendMessageW(Handle(), BM_SETSTYLE, WPARAM(wanted), TRUE);
}

bool TCheckBox::Checked() const {
  // An automatic check box toggles itself without telling this object, so while there is a window
  // only the window knows the state.
  return Handle() ? SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED : checked_;
}

void TCheckBox::SetChecked(bool checked) {
  checked_ = checked;
  if (Handle())
    SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TCheckBox::HandleDestroying() {
  // Must come before the base class clears the handle; afterwards Checked() would return the old
  // field.
  checked_ = Checked();
  TControl::HandleDestroying();
}

void TCheckBox::HandleCreated() {
  SetChecked(checked_);
}

namespace {

// A bitmap file as stored: file header, information header, palette, pixels.
HBITMAP BitmapFromFile(std::string_view file, int& width, int& height) {
  BITMAPFILEHEADER fileHeader;
  BITMAPINFOHEADER infoHeader;
  if (file.size() < sizeof(fileHeader) + sizeof(infoHeader))
    throw std::runtime_error("the picture is not a bitmap file");
  // Copied rather than cast, because the information header starts at byte 14 and is not aligned.
  std::memcpy(&fileHeader, file.data(), sizeof(fileHeader));
  std::memcpy(&infoHeader, file.data() + sizeof(fileHeader), sizeof(infoHeader));
  if (fileHeader.bfType != 0x4D42 || fileHeader.bfOffBits >= file.size() ||
      infoHeader.biSize < sizeof(infoHeader))
    throw std::runtime_error("the picture is not a bitmap file");
  // The information header and palette are used in place; resources are aligned to 4 bytes, the
  // 14-byte file header is not, so copy what follows it.
  std::string info(file.substr(sizeof(fileHeader), fileHeader.bfOffBits - sizeof(fileHeader)));
  const char* pixels = file.data() + fileHeader.bfOffBits;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBitmap(screen, &infoHeader, CBM_INIT, pixels,
                                  reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (!bitmap)
    throw std::runtime_error("the picture cannot be made");
  width = infoHeader.biWidth;
  // A negative height marks rows stored from the top down: -32 is a picture 32 pixels high.
  height = infoHeader.biHeight < 0 ? -infoHeader.biHeight : infoHeader.biHeight;
  return bitmap;
}

} // namespace

TImage::TImage(const ControlLayout& layout, HINSTANCE module) : TControl(layout) {
  if (layout.picture.empty())
    return;
  picture_ = BitmapFromFile(ModuleResource(module, Utf8ToWide(layout.picture).c_str(), RT_RCDATA),
                            pictureWidth_, pictureHeight_);
  // CreateHandle reads the bounds later, so the picture's size is in place before the window is
  // made.
  if (layout.autoSize)
    SetSize(pictureWidth_, pictureHeight_);
}

TImage::~TImage() {
  if (picture_)
    DeleteObject(picture_);
}

DWORD TImage::WindowStyle() const {
  // Without SS_CENTERIMAGE a bitmap static resizes itself to its picture; with it the control
  // keeps its bounds.
  return SS_BITMAP | (Layout().center ? SS_CENTERIMAGE : 0);
}

void TImage::HandleCreated() {
  if (picture_)
    SendMessageW(Handle(), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture_));
}

} // namespace toolkit
