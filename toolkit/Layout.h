// Layout.h - the stored description of a form: window settings and controls, in pixels.
//
// Layouts are kept as module resources in a small line-based text format (UTF-8):
//
//   # comment
//   form TTsxMainForm            window class name; the settings below belong to the form
//     left 828
//     caption "VELDAMO-RIX"
//   control Button1 button       name and kind (button, check-box, image); settings below
//     bounds 8 8 75 25           left top width height, in client pixels
//     on-click Button1Click
//     default yes                a button: Enter presses it (cancel yes: Escape presses it)
//
// Pixel values hold at the layout's design resolution; ScaleLayout adapts them to the screen's.
// Dialog units are not used because they cannot give exact pixel sizes.
#ifndef VELDAMO_TOOLKIT_LAYOUT_H
#define VELDAMO_TOOLKIT_LAYOUT_H

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

class LayoutError : public std::runtime_error {
public:
  LayoutError(int line, const std::string& what);
  int Line() const { return line_; }

private:
  int line_;
};

enum class BorderStyle { Single, Dialog };
enum class ControlKind { Button, CheckBox, Image };
enum class SystemColor { ButtonFace, WindowText };

struct FontDescription {
  std::string name;    // face name, UTF-8
  uint8_t charset = 1; // Win32 character set (1: the default set, 128: Shift-JIS)
  int height = 12;     // character height in pixels (the cell height less its internal leading)
  SystemColor color = SystemColor::WindowText;
  bool bold = false, italic = false, underline = false;
  bool operator==(const FontDescription&) const = default;
};

struct Bounds {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Bounds&) const = default;
};

struct ControlLayout {
  std::string name;
  ControlKind kind = ControlKind::Button;
  Bounds bounds;
  std::string caption;
  std::optional<int> tabOrder;         // controls without one take no keyboard focus
  std::string onClick;                 // handler name, empty for none
  bool isDefault = false;              // button: Enter presses it unless another button has the focus
  bool isCancel = false;               // button: Escape presses it
  std::optional<FontDescription> font; // the control's own font; none: the form's
  std::string picture;                 // image: name of an RCDATA resource holding a bitmap file
  bool autoSize = false;               // image: takes its picture's size
  bool center = false;                 // image: centres its picture
};

struct FormLayout {
  std::string className;
  int left = 0, top = 0; // window position on the screen, never scaled
  int clientWidth = 0, clientHeight = 0;
  BorderStyle border = BorderStyle::Single;
  bool systemMenu = true, minimizeBox = false, maximizeBox = false;
  std::string caption;
  SystemColor color = SystemColor::ButtonFace;
  FontDescription font;
  std::string icon; // name of an icon group resource, empty for none
  int designPixelsPerInch = 96;
  int designTextHeight = 12;
  std::vector<ControlLayout> controls; // in the order in which they are made
};

// Parses a layout; throws LayoutError naming the line for unknown keys, bad values or a bad shape.
FormLayout ParseLayout(std::string_view text);

// The layout as it is laid out on a screen of `pixelsPerInch`: sizes, control bounds and font heights
// scaled from the design resolution, rounded to the nearest pixel. The screen position stays.
FormLayout ScaleLayout(const FormLayout& layout, int pixelsPerInch);

} // namespace toolkit

#endif
