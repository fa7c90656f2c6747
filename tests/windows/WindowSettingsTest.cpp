// Both windows as they are made: owner, place, size, frame, title, font, icon and controls.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/windows/WindowProbe.h"
#include "toolkit/Text.h"

namespace {

struct ControlRow {
  const wchar_t* windowClass;
  const wchar_t* caption;
  RECT rect; // in client pixels: left, top, right, bottom
  // Only the bits under the type mask of the control's class; the test masks off the rest before
  // comparing.
  LONG typeStyle;
  bool tabStop;
};

// Expected state of one window. The tests compare the real window with it field by field, and
// windowClass also decides which of the plug-in's clicks opens it.
struct WindowRow {
  const char* name;
  const wchar_t* windowClass;
  POINT position;
  SIZE clientSize;
  const wchar_t* title;
  bool dialogFrame; // fixed dialog frame without an icon in the title bar; else a single fixed border
  std::vector<ControlRow> controls; // in tab and window-list order
};

// Names the row in test names and messages.
void PrintTo(const WindowRow& row, std::ostream* out) {
  *out << row.name;
}

// Built on the first call, because the suite's instantiation below asks for the rows during static
// initialisation, when a global table in another place might not exist yet.
const std::vector<WindowRow>& WindowRows() {
  static const std::vector<WindowRow> rows = {
      {"tool window",
       MainFormClass,
       {828, 136},
       {177, 65},
       L"VELDAMO-RIX",
       false,
       {
           {L"Button", L"Skin!", {8, 8, 83, 33}, BS_DEFPUSHBUTTON, true},
           {L"Button", L"Close", {96, 8, 171, 33}, BS_PUSHBUTTON, true},
           {L"Button", L"Apply Rotation of Axes", {8, 40, 169, 57}, BS_AUTOCHECKBOX, true},
       }},
      {"about window",
       AboutFormClass,
       {692, 152},
       {300, 186},
       L"About...",
       true,
       {
           {L"Static", L"", {0, 8, 300, 148}, SS_BITMAP, false},
           {L"Button", L"OK", {112, 154, 187, 179}, BS_DEFPUSHBUTTON, true},
       }},
  };
  return rows;
}

// Called only when a font matches, so one call is the answer; returning 0 ends the enumeration.
int CALLBACK NoteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// Asks for the face together with the Shift-JIS character set, so a font of that name without
// Japanese characters does not count as installed.
bool FontInstalled(const std::wstring& face) {
  LOGFONTW query{};
  query.lfCharSet = SHIFTJIS_CHARSET;
  // At most 31 characters are copied, and the zeroed structure supplies the terminator.
  face.copy(query.lfFaceName, LF_FACESIZE - 1);
  bool found = false;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &query, NoteFound, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

// The face and character height that text of this window is really drawn with.
std::pair<std::wstring, int> DrawnFont(HWND window) {
  HDC context = GetDC(window);
  // Selecting the font makes GDI choose a real one for it, which may differ from the face that was
  // asked for. The two queries below describe that choice.
  HGDIOBJ previous = SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(context, LF_FACESIZE, face);
  TEXTMETRICW metrics{};
  GetTextMetricsW(context, &metrics);
  // The earlier font goes back in before the context is released.
  SelectObject(context, previous);
  ReleaseDC(window, context);
  // The cell height less the internal leading is the character height, the same measure that a
  // negative lfHeight asks for.
  return {face, metrics.tmHeight - metrics.tmInternalLeading};
}

// Checks the font twice: first the description the window was given, then what GDI draws with. The
// first alone would pass even if the system substituted a font of another size.
void ExpectPluginFont(HWND window) {
  const LOGFONTW font = FontOf(window);
  // A negative lfHeight asks for a character height, a positive one for a cell height that
  // includes the internal leading.
  EXPECT_EQ(font.lfHeight, -12) << "character height 12 pixels";
  EXPECT_EQ(font.lfCharSet, SHIFTJIS_CHARSET);
  EXPECT_EQ(font.lfWeight, FW_NORMAL);
  EXPECT_FALSE(font.lfItalic);
  EXPECT_FALSE(font.lfUnderline);
  const std::wstring face = font.lfFaceName;
  // The expected face depends on the machine: the named font where it is installed, otherwise one
  // of the listed replacements, which must itself be installed.
  if (FontInstalled(L"ＭＳ Ｐゴシック")) {
    EXPECT_EQ(face, L"ＭＳ Ｐゴシック");
  } else {
    // Its replacement of the same metrics (MS PGothic's other name, or IPAPGothic), which is installed.
    EXPECT_TRUE(face == L"MS PGothic" || face == L"IPAPGothic" || face == L"IPA Pゴシック")
        << toolkit::WideToUtf8(face);
    EXPECT_TRUE(FontInstalled(face)) << toolkit::WideToUtf8(face);
  }
  const auto [drawnFace, characterHeight] = DrawnFont(window);
  EXPECT_EQ(characterHeight, 12);
  // GDI may report the font under another name than the one asked for, so a different face passes
  // as long as it is installed.
  EXPECT_TRUE(drawnFace == face || FontInstalled(drawnFace)) << toolkit::WideToUtf8(drawnFace);
}

class WindowSettings : public HostTest, public ::testing::WithParamInterface<WindowRow> {
protected:
  HWND Open(const WindowRow& row) {
    // The wstring makes this a comparison of text; two bare pointers would compare addresses.
    return std::wstring(row.windowClass) == MainFormClass ? OpenMainForm() : OpenAboutForm();
  }
};

} // namespace

TEST_P(WindowSettings, OwnerPlaceSizeFrameAndTitle) {
  const WindowRow& row = GetParam();
  HWND window = Open(row);
  // Fatal, since the checks below mean nothing without a window. Null also comes back when more
  // than one window of the class is open.
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(GetWindow(window, GW_OWNER), MainView()) << "owned by the host's main view";
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  const LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
  EXPECT_EQ(style & WS_CHILD, 0) << "a top-level window";
  const RECT rect = WindowRectOf(window);
  EXPECT_EQ(rect.left, row.position.x);
  EXPECT_EQ(rect.top, row.position.y);
  const SIZE client = ClientSizeOf(window);
  EXPECT_EQ(client.cx, row.clientSize.cx);
  EXPECT_EQ(client.cy, row.clientSize.cy);
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared; a
  // test for nonzero would pass with a border alone.
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_NE(style & WS_SYSMENU, 0) << "system menu with its close box";
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0)
      << "fixed size, no minimize or maximize";
  EXPECT_EQ((exStyle & WS_EX_DLGMODALFRAME) != 0, row.dialogFrame);
  EXPECT_EQ(TextOf(window), row.title);
}

TEST_P(WindowSettings, FontIsMsPGothicOrItsReplacement) {
  HWND window = Open(GetParam());
  ASSERT_NE(window, nullptr);
  ExpectPluginFont(window);
  for (HWND child : ChildrenOf(window)) {
    SCOPED_TRACE(toolkit::WideToUtf8(TextOf(child)));
    // The about window's picture is a Static control and draws no text, so its font is left out.
    if (ClassNameOf(child) == L"Button")
      ExpectPluginFont(child);
  }
}

TEST_P(WindowSettings, ControlsInTabOrderWithTheirPlacesCaptionsAndKinds) {
  const WindowRow& row = GetParam();
  HWND window = Open(row);
  ASSERT_NE(window, nullptr);
  const std::vector<HWND> children = ChildrenOf(window);
  // Must be fatal: the loop below indexes the row's controls by the position of the child.
  ASSERT_EQ(children.size(), row.controls.size());
  HWND firstTabStop = nullptr;
  for (size_t i = 0; i < children.size(); ++i) {
    const ControlRow& expected = row.controls[i];
    SCOPED_TRACE(toolkit::WideToUtf8(expected.caption));
    HWND child = children[i];
    EXPECT_EQ(ClassNameOf(child), expected.windowClass);
    EXPECT_EQ(TextOf(child), expected.caption);
    const RECT rect = ChildRectOf(child);
    EXPECT_EQ(rect.left, expected.rect.left);
    EXPECT_EQ(rect.top, expected.rect.top);
    EXPECT_EQ(rect.right, expected.rect.right);
    EXPECT_EQ(rect.bottom, expected.rect.bottom);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    // The type shares the style word with flags such as WS_TABSTOP, and the width of its field
    // depends on the class, so the mask is chosen by class.
    const LONG typeMask = expected.windowClass == std::wstring(L"Static") ? SS_TYPEMASK : BS_TYPEMASK;
    EXPECT_EQ(style & typeMask, expected.typeStyle) << "the default button, and only it, drawn as one";
    EXPECT_EQ((style & WS_TABSTOP) != 0, expected.tabStop);
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(IsWindowEnabled(child));
    // Remembers where the keyboard walk below starts; the about window's picture is skipped
    // because it is no tab stop.
    if (expected.tabStop && !firstTabStop)
      firstTabStop = child;
  }
  // The keyboard's order runs through the tab stops in the table's order.
  HWND tabStop = firstTabStop;
  // Checks the current stop, then moves on. In the tool window this goes from Skin! to Close to
  // the check box. The step after the last stop wraps round to the first, and its result is not
  // compared.
  for (const ControlRow& expected : row.controls) {
    if (!expected.tabStop)
      continue;
    EXPECT_EQ(TextOf(tabStop), expected.caption);
    tabStop = GetNextDlgTabItem(window, tabStop, FALSE);
  }
}

INSTANTIATE_TEST_SUITE_P(BothWindows, WindowSettings, ::testing::ValuesIn(WindowRows()),
                         [](const auto& info) {
                           // The frame flag tells the two rows apart and so names them. Test names
                           // must be unique within a suite, so a third row would need another way
                           // of naming.
                           return std::string(info.param.dialogFrame ? "About" : "Main");
                         });

// These two fixtures add nothing to HostTest; they group the checks that concern only one of the
// windows and need no parameter.
class ToolWindowSettings : public HostTest {};
class AboutWindowSettings : public HostTest {};

TEST_F(ToolWindowSettings, CheckBoxStartsUntickedWithItsCaptionRight) {
  HWND window = OpenMainForm();
  ASSERT_NE(window, nullptr);
  // Index 2 follows the tool window's table above: Skin!, Close, then the check box. at() throws
  // if the child is not there.
  HWND checkBox = ChildrenOf(window).at(2);
  EXPECT_EQ(SendMessageW(checkBox, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // Without BS_LEFTTEXT a check box draws its box on the left and the caption to the right of it.
  EXPECT_EQ(GetWindowLongW(checkBox, GWL_STYLE) & BS_LEFTTEXT, 0);
}

TEST_F(ToolWindowSettings, IconIsThe32By32Image) {
  HWND window = OpenMainForm();
  ASSERT_NE(window, nullptr);
  HICON icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0));
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  // GetIconInfo makes new bitmaps that belong to the caller, hence the two deletions below.
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP mask{};
  GetObjectW(info.hbmMask, sizeof(mask), &mask);
  EXPECT_EQ(mask.bmWidth, 32);
  // An icon without a colour bitmap keeps two masks, one above the other, in a bitmap of double
  // height: 64 rows, halved, give 32.
  EXPECT_EQ(info.hbmColor ? mask.bmHeight : mask.bmHeight / 2, 32);
  DeleteObject(info.hbmMask);
  if (info.hbmColor)
    DeleteObject(info.hbmColor);
  EXPECT_NE(SendMessageW(window, WM_GETICON, ICON_SMALL, 0), 0) << "shown in the title bar";
}

TEST_F(AboutWindowSettings, TitleBarShowsNoIcon) {
  HWND window = OpenAboutForm();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(SendMessageW(window, WM_GETICON, ICON_SMALL, 0), 0);
  EXPECT_EQ(SendMessageW(window, WM_GETICON, ICON_BIG, 0), 0);
  // The class is asked as well, because a window without an icon of its own can still show its
  // class's icon.
  EXPECT_EQ(GetClassLongPtrW(window, GCLP_HICONSM), 0u);
  EXPECT_EQ(GetClassLongPtrW(window, GCLP_HICON), 0u);
}

TEST_F(AboutWindowSettings, PictureIs300By140AndTheButtonHasAFontOfItsOwn) {
  HWND window = OpenAboutForm();
  ASSERT_NE(window, nullptr);
  const auto children = ChildrenOf(window);
  // Fatal, since both children are indexed below: the picture is 0 and the button is 1.
  ASSERT_EQ(children.size(), 2u);
  HBITMAP picture = reinterpret_cast<HBITMAP>(SendMessageW(children[0], STM_GETIMAGE, IMAGE_BITMAP, 0));
  ASSERT_NE(picture, nullptr);
  BITMAP bitmap{};
  GetObjectW(picture, sizeof(bitmap), &bitmap);
  // The same size as the control in the table, which spans 0 to 300 across and 8 to 148 down.
  EXPECT_EQ(bitmap.bmWidth, 300);
  EXPECT_EQ(bitmap.bmHeight, 140);
  // SS_CENTERIMAGE lies outside SS_TYPEMASK, so the check of the control's type does not cover it.
  EXPECT_NE(GetWindowLongW(children[0], GWL_STYLE) & SS_CENTERIMAGE, 0);
  HWND button = children[1];
  // Two different font handles with the same description: the button must have a font object of
  // its own, though it looks like the window's. The lines below compare face, height and character
  // set.
  EXPECT_NE(SendMessageW(button, WM_GETFONT, 0, 0), SendMessageW(window, WM_GETFONT, 0, 0));
  const LOGFONTW buttonFont = FontOf(button), windowFont = FontOf(window);
  EXPECT_EQ(std::wstring(buttonFont.lfFaceName), std::wstring(windowFont.lfFaceName));
  EXPECT_EQ(buttonFont.lfHeight, windowFont.lfHeight);
  EXPECT_EQ(buttonFont.lfCharSet, windowFont.lfCharSet);
}
