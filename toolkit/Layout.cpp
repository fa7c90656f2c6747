/*
 * Turns layout text into a FormLayout in one pass, and makes copies of it for other screen
 * resolutions. ParseLayout cuts the text into lines, Tokenize splits a line into tokens, and a
 * LineReader checks and converts them for the Apply functions. A setting belongs to the control
 * named last, or to the form while there is none, so form settings must stand before the first
 * control. Tab orders are checked at the end because they need the whole text. An error throws, so
 * no partly filled form gets out.
 */
#include "toolkit/Layout.h"

#include <algorithm>
#include <charconv>

namespace toolkit {

LayoutError::LayoutError(int line, const std::string& what)
    : std::runtime_error("layout line " + std::to_string(line) + ": " + what), line_(line) {}

namespace {

// Splits a line into words and quoted strings ("..." with \" and \\ escapes); '#' starts a comment.
std::vector<std::string> Tokenize(std::string_view line, int lineNumber) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // A carriage return counts as blank: ParseLayout cuts only at the newline, and CRLF text would
    // otherwise carry it into the last word.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      std::string text;
      ++i;
      while (true) {
        if (i >= line.size())
          throw LayoutError(lineNumber, "unterminated string");
        if (line[i] == '"')
          break;
        // A backslash takes the next character as it stands, so an escaped quote does not end the
        // string and \n gives a plain n.
        if (line[i] == '\\' && i + 1 < line.size())
          ++i;
        text += line[i++];
      }
      // Steps over the closing quote. The token is stored even when empty, so caption "" still has
      // its one value.
      ++i;
      tokens.push_back(std::move(text));
    } else {
      // A word also ends at '#' or a quote: ab"cd" gives the two tokens ab and cd. It has at least
      // one character, so the loop moves on.
      const size_t end = line.find_first_of(" \t\r#\"", i);
      const size_t stop = end == std::string_view::npos ? line.size() : end;
      tokens.emplace_back(line.substr(i, stop - i));
      i = stop;
    }
  }
  return tokens;
}

// One line's tokens with its number, so that an error in a value can name the line. Token 0 is the
// key; the list must not be empty, which ParseLayout ensures by skipping blank lines.
class LineReader {
public:
  LineReader(int lineNumber, std::vector<std::string> tokens)
      : line_(lineNumber), tokens_(std::move(tokens)) {}

  const std::string& Key() const { return tokens_[0]; }
  int Line() const { return line_; }

  // Call this before reading values: Text and Integer use at(), which throws std::out_of_range
  // without a line number when the index is too high.
  void ExpectValues(size_t count) const {
    if (tokens_.size() != count + 1)
      Fail("'" + Key() + "' takes " + std::to_string(count) + " value(s)");
  }
  const std::string& Text(size_t index = 1) const { return tokens_.at(index); }
  std::vector<std::string> Rest() const { return {tokens_.begin() + 1, tokens_.end()}; }

  int Integer(size_t index = 1) const {
    const std::string& text = tokens_.at(index);
    int value = 0;
    // from_chars takes a minus but no plus or leading blank, and reports overflow as an error.
    // Comparing end refuses trailing characters: 12px stops after 12, short of the end.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
      Fail("'" + text + "' is not an integer");
    return value;
  }
  bool YesNo() const {
    ExpectValues(1);
    if (Text() == "yes")
      return true;
    if (Text() == "no")
      return false;
    Fail("'" + Key() + "' takes yes or no");
  }
  [[noreturn]] void Fail(const std::string& what) const { throw LayoutError(line_, what); }

private:
  int line_;
  std::vector<std::string> tokens_;
};

SystemColor ParseColor(const LineReader& line) {
  line.ExpectValues(1);
  if (line.Text() == "button-face")
    return SystemColor::ButtonFace;
  if (line.Text() == "window-text")
    return SystemColor::WindowText;
  line.Fail("unknown colour '" + line.Text() + "'");
}

// Applies a font-* key; gives false for any other key.
bool ApplyFontKey(const LineReader& line, FontDescription& font) {
  const std::string& key = line.Key();
  if (key == "font-name") {
    line.ExpectValues(1);
    font.name = line.Text();
  } else if (key == "font-charset") {
    line.ExpectValues(1);
    if (line.Text() == "shift-jis")
      font.charset = 128;
    else if (line.Text() == "default")
      font.charset = 1;
    else
      line.Fail("unknown character set '" + line.Text() + "'");
  } else if (key == "font-height") {
    line.ExpectValues(1);
    font.height = line.Integer();
  } else if (key == "font-color") {
    font.color = ParseColor(line);
  } else if (key == "font-style") {
    // The line replaces the whole style, also one copied from the form: under a bold form font,
    // font-style italic gives italic without bold. The word none sets nothing, so alone it clears
    // the style.
    font.bold = font.italic = font.underline = false;
    for (const std::string& style : line.Rest()) {
      if (style == "bold")
        font.bold = true;
      else if (style == "italic")
        font.italic = true;
      else if (style == "underline")
        font.underline = true;
      else if (style != "none")
        line.Fail("unknown font style '" + style + "'");
    }
  } else {
    return false;
  }
  return true;
}

void ApplyFormKey(const LineReader& line, FormLayout& form) {
  const std::string& key = line.Key();
  if (ApplyFontKey(line, form.font))
    return;
  if (key == "left") {
    line.ExpectValues(1);
    form.left = line.Integer();
  } else if (key == "top") {
    line.ExpectValues(1);
    form.top = line.Integer();
  } else if (key == "client-width") {
    line.ExpectValues(1);
    form.clientWidth = line.Integer();
  } else if (key == "client-height") {
    line.ExpectValues(1);
    form.clientHeight = line.Integer();
  } else if (key == "border") {
    line.ExpectValues(1);
    if (line.Text() == "single")
      form.border = BorderStyle::Single;
    else if (line.Text() == "dialog")
      form.border = BorderStyle::Dialog;
    else
      line.Fail("unknown border '" + line.Text() + "'");
  } else if (key == "border-icons") {
    // Starts from no icons, so the line must list system-menu to keep the menu that is on by
    // default.
    form.systemMenu = form.minimizeBox = form.maximizeBox = false;
    for (const std::string& icon : line.Rest()) {
      if (icon == "system-menu")
        form.systemMenu = true;
      else if (icon == "minimize")
        form.minimizeBox = true;
      else if (icon == "maximize")
        form.maximizeBox = true;
      else
        line.Fail("unknown border icon '" + icon + "'");
    }
  } else if (key == "caption") {
    line.ExpectValues(1);
    form.caption = line.Text();
  } else if (key == "color") {
    form.color = ParseColor(line);
  } else if (key == "icon") {
    line.ExpectValues(1);
    form.icon = line.Text();
  } else if (key == "design-pixels-per-inch") {
    line.ExpectValues(1);
    form.designPixelsPerInch = line.Integer();
    // Scale divides by this value, so zero must not get through.
    if (form.designPixelsPerInch <= 0)
      line.Fail("the design resolution must be positive");
  } else if (key == "design-text-height") {
    line.ExpectValues(1);
    form.designTextHeight = line.Integer();
  } else {
    line.Fail("unknown form setting '" + key + "'");
  }
}

// The control line has already set the kind. A setting of another kind reaches the last branch, so
// picture on a button is refused.
void ApplyControlKey(const LineReader& line, const FontDescription& formFont, ControlLayout& control) {
  const std::string& key = line.Key();
  if (key.starts_with("font-")) {
    // The first font setting copies the form's font, and later ones change that copy. The form's
    // font is final by then, as no form setting is accepted once a control has begun.
    if (!control.font)
      control.font = formFont;
    if (!ApplyFontKey(line, *control.font))
      line.Fail("unknown font setting '" + key + "'");
    return;
  }
  if (key == "bounds") {
    line.ExpectValues(4);
    control.bounds = {line.Integer(1), line.Integer(2), line.Integer(3), line.Integer(4)};
  } else if (key == "caption") {
    line.ExpectValues(1);
    control.caption = line.Text();
  } else if (key == "tab-order") {
    line.ExpectValues(1);
    control.tabOrder = line.Integer();
  } else if (key == "on-click") {
    line.ExpectValues(1);
    control.onClick = line.Text();
  } else if (key == "default" && control.kind == ControlKind::Button) {
    control.isDefault = line.YesNo();
  } else if (key == "cancel" && control.kind == ControlKind::Button) {
    control.isCancel = line.YesNo();
  } else if (key == "picture" && control.kind == ControlKind::Image) {
    line.ExpectValues(1);
    control.picture = line.Text();
  } else if (key == "auto-size" && control.kind == ControlKind::Image) {
    control.autoSize = line.YesNo();
  } else if (key == "center" && control.kind == ControlKind::Image) {
    control.center = line.YesNo();
  } else {
    line.Fail("unknown setting '" + key + "' for control " + control.name);
  }
}

ControlKind ParseKind(const LineReader& line) {
  const std::string& kind = line.Text(2);
  if (kind == "button")
    return ControlKind::Button;
  if (kind == "check-box")
    return ControlKind::CheckBox;
  if (kind == "image")
    return ControlKind::Image;
  line.Fail("unknown control kind '" + kind + "'");
}

struct TabOrderLine {
  int tabOrder;
  int line;
  bool operator<(const TabOrderLine& other) const { return tabOrder < other.tabOrder; }
};

// Tab orders, where given, must number the controls 0, 1, 2, ... without gaps or repeats.
void CheckTabOrders(std::vector<TabOrderLine> orders) {
  // After sorting, position i must hold i. With 0, 2 position 1 holds 2, a gap; with 0, 1, 1
  // position 2 holds 1, a repeat. The stable sort keeps equal numbers in text order, so the later
  // line is named.
  std::stable_sort(orders.begin(), orders.end());
  for (size_t i = 0; i < orders.size(); ++i)
    if (orders[i].tabOrder != int(i))
      throw LayoutError(orders[i].line, "tab orders must run 0, 1, 2, ... without gaps or repeats");
}

int Scale(int value, int to, int from) {
  // Round half away from zero, as MulDiv does.
  const long long product = static_cast<long long>(value) * to;
  // Half the divisor is added away from zero before the truncating division: 75 from 96 to 120
  // gives (9000 + 48) / 96 = 94, and -2 gives (-240 - 48) / 96 = -3. The 64-bit product cannot
  // overflow.
  const long long half = from / 2;
  return int(product >= 0 ? (product + half) / from : (product - half) / from);
}

} // namespace

FormLayout ParseLayout(std::string_view text) {
  FormLayout form;
  bool haveForm = false;
  ControlLayout* control = nullptr;
  std::vector<TabOrderLine> tabOrders;
  int lineNumber = 0;
  size_t position = 0;
  // Skips a UTF-8 byte order mark, which would otherwise stick to the first word and keep it from
  // being recognised.
  if (text.starts_with("\xEF\xBB\xBF"))
    position = 3;
  while (position < text.size()) {
    // On a last line without a newline, min turns npos into the text's size; position then passes
    // it and the loop ends.
    const size_t end = std::min(text.find('\n', position), text.size());
    ++lineNumber;
    std::vector<std::string> tokens = Tokenize(text.substr(position, end - position), lineNumber);
    position = end + 1;
    if (tokens.empty())
      continue;
    LineReader line(lineNumber, std::move(tokens));
    if (line.Key() == "form") {
      line.ExpectValues(1);
      if (haveForm)
        line.Fail("a layout holds one form");
      form.className = line.Text();
      haveForm = true;
      control = nullptr;
    } else if (line.Key() == "control") {
      line.ExpectValues(2);
      if (!haveForm)
        line.Fail("a control before the form");
      const std::string& name = line.Text(1);
      for (const ControlLayout& other : form.controls)
        if (other.name == name)
          line.Fail("a second control named " + name);
      form.controls.push_back({});
      // push_back may move the controls, so the pointer is taken anew after it; it stays valid
      // until the next control line.
      control = &form.controls.back();
      control->name = name;
      control->kind = ParseKind(line);
    } else if (control) {
      ApplyControlKey(line, form.font, *control);
      if (line.Key() == "tab-order")
        tabOrders.push_back({*control->tabOrder, line.Line()});
      // Enter and Escape each press one button.
      for (const ControlLayout& other : form.controls)
        if (&other != control && ((line.Key() == "default" && control->isDefault && other.isDefault) ||
                                  (line.Key() == "cancel" && control->isCancel && other.isCancel)))
          line.Fail("a second " + line.Key() + " button");
    } else if (haveForm) {
      ApplyFormKey(line, form);
    } else {
      line.Fail("a setting before the form");
    }
  }
  if (!haveForm)
    throw LayoutError(std::max(lineNumber, 1), "no form");
  CheckTabOrders(std::move(tabOrders));
  return form;
}

FormLayout ScaleLayout(const FormLayout& layout, int pixelsPerInch) {
  FormLayout scaled = layout;
  const int from = layout.designPixelsPerInch;
  if (pixelsPerInch == from)
    return scaled;
  auto scale = [&](int& value) { value = Scale(value, pixelsPerInch, from); };
  scale(scaled.clientWidth);
  scale(scaled.clientHeight);
  scale(scaled.font.height);
  scale(scaled.designTextHeight);
  for (ControlLayout& control : scaled.controls) {
    scale(control.bounds.left);
    scale(control.bounds.top);
    scale(control.bounds.width);
    scale(control.bounds.height);
    if (control.font)
      scale(control.font->height);
  }
  // Records the resolution the sizes now hold for, so scaling the result to the same one again
  // changes nothing.
  scaled.designPixelsPerInch = pixelsPerInch;
  return scaled;
}

} // namespace toolkit
