// The toolkit's own rules, on small literal inputs.
#include <string>

#include <gtest/gtest.h>

#include "toolkit/Application.h"
#include "toolkit/DialogKeys.h"
#include "toolkit/ErrorBox.h"
#include "toolkit/Layout.h"

// Only the last part of the path counts. The cut is at the first full stop, so "my.host.exe" gives
// "my" and not "my.host", and a name without a full stop is kept whole. The first character keeps
// its case: "TS.EXE" becomes "Ts", while "trueSpace4" still starts with a small t.
TEST(ApplicationTitle, FileNameCutAtItsFirstFullStopLowerCaseAfterTheFirstCharacter) {
  struct Row {
    const wchar_t* path;
    const wchar_t* title;
  };
  const Row rows[] = {
      {L"C:\\Program Files\\trueSpace4\\trueSpace4.exe", L"truespace4"},
      {L"C:\\tS\\TS.EXE", L"Ts"},
      {L"D:\\x\\my.host.exe", L"my"},
      {L"Z:\\build\\host\\TsxHostTests.exe", L"Tsxhosttests"},
      {L"host", L"host"},
      {L"C:\\a\\\xC4RGER.exe", L"\xC4rger"},
  };
  for (const Row& row : rows) {
    // Narrowed character by character for the trace label only; the check below compares the wide
    // text.
    SCOPED_TRACE(std::string(row.path, row.path + wcslen(row.path)));
    EXPECT_EQ(toolkit::ApplicationTitleFromPath(row.path), row.title);
  }
}

// The rule looks at the code of the last character, with '.' being 0x2E. '/' (0x2F) and '7' (0x37)
// lie above it and get a full stop; '-' (0x2D), ')' (0x29) and '!' (0x21) lie below it and do not.
// Empty text has no last character and stays empty.
TEST(ErrorBox, FullStopAddedOnlyAfterACharacterAboveTheFullStop) {
  struct Row {
    const wchar_t* message;
    const wchar_t* shown;
  };
  const Row rows[] = {
      {L"'3000000000' は整数ではありません", L"'3000000000' は整数ではありません."},
      {L"Ends with a full stop.", L"Ends with a full stop."},
      {L"Ends with a digit 7", L"Ends with a digit 7."},
      {L"Ends with a slash/", L"Ends with a slash/."}, // '/' is just above '.'
      {L"Ends with a bracket)", L"Ends with a bracket)"},
      {L"Ends with a dash-", L"Ends with a dash-"}, // '-' is just below '.'
      {L"Ends with a bang!", L"Ends with a bang!"},
      {L"", L""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.message, row.message + wcslen(row.message)));
    EXPECT_EQ(toolkit::ErrorBoxText(row.message), row.shown);
  }
}

namespace {
// Shared by the reading and the scaling test, so a changed number here changes the expected values
// in both. Sizes such as 101, 51, 75 and 161 do not divide evenly when scaled, which makes the
// rounding visible. Go and Stop set no font, and Tick sets only a height, which covers both ways
// of taking over the form's font.
constexpr char SmallLayout[] = R"(# a comment
form TSmall
  left 10
  top 20
  client-width 101
  client-height 51
  border dialog
  border-icons system-menu
  caption "Small \"one\""
  font-name "ＭＳ Ｐゴシック"
  font-charset shift-jis
  font-height 12
control Go button
  bounds 8 8 75 25
  caption "Go"
  tab-order 0
  on-click GoClick
  default yes
control Stop button
  bounds 96 8 75 25
  cancel yes
control Tick check-box
  bounds 8 40 161 17
  tab-order 1
  font-height 15
)";
} // namespace

TEST(Layout, ReadsFormAndControls) {
  const toolkit::FormLayout layout = toolkit::ParseLayout(SmallLayout);
  EXPECT_EQ(layout.className, "TSmall");
  EXPECT_EQ(layout.left, 10);
  EXPECT_EQ(layout.clientHeight, 51);
  EXPECT_EQ(layout.border, toolkit::BorderStyle::Dialog);
  EXPECT_TRUE(layout.systemMenu);
  // The border-icons line names only system-menu, so the minimize box is off.
  EXPECT_FALSE(layout.minimizeBox);
  EXPECT_EQ(layout.caption, "Small \"one\"");
  EXPECT_EQ(layout.font.name, "ＭＳ Ｐゴシック");
  EXPECT_EQ(layout.font.charset, 128);
  ASSERT_EQ(layout.controls.size(), 3u);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(layout.controls[0].bounds, (toolkit::Bounds{8, 8, 75, 25}));
  EXPECT_EQ(layout.controls[0].onClick, "GoClick");
  EXPECT_TRUE(layout.controls[0].isDefault);
  EXPECT_FALSE(layout.controls[0].isCancel);
  EXPECT_FALSE(layout.controls[1].isDefault);
  EXPECT_TRUE(layout.controls[1].isCancel);
  EXPECT_FALSE(layout.controls[0].font.has_value()) << "the form's font";
  // A fatal check, because the lines after it dereference the optional.
  ASSERT_TRUE(layout.controls[2].font.has_value());
  EXPECT_EQ(layout.controls[2].font->height, 15);
  EXPECT_EQ(layout.controls[2].font->name, "ＭＳ Ｐゴシック") << "the rest from the form's font";
}

TEST(Layout, RefusesBadLinesNamingTheLine) {
  struct Row {
    const char* text;
    int line;
  };
  const Row rows[] = {
      {"form T\n  colour red\n", 2},
      {"form T\n  left ten\n", 2},
      {"form T\n  left 1 2\n", 2},
      {"  left 1\n", 1},
      {"form T\ncontrol A slider\n", 2},
      {"form T\ncontrol A button\ncontrol A button\n", 3},
      {"form T\n  caption \"open\n", 2},
      {"form T\ncontrol A button\n  tab-order 1\n", 3},
      {"form T\ncontrol A button\n  picture P\n", 3},
      {"form T\ncontrol A check-box\n  default yes\n", 3},
      {"form T\ncontrol A button\n  cancel maybe\n", 3},
      {"form T\ncontrol A button\n  default yes\ncontrol B button\n  default yes\n", 5},
      {"form T\ncontrol A button\n  cancel yes\ncontrol B button\n  default yes\n  cancel yes\n", 6},
      {"# nothing\n", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    try {
      toolkit::ParseLayout(row.text);
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining rows
      // still run.
      ADD_FAILURE() << "accepted";
    } catch (const toolkit::LayoutError& error) {
      EXPECT_EQ(error.Line(), row.line) << error.what();
    }
  }
}

TEST(Layout, ScalesSizesAndFontsButNotThePosition) {
  const toolkit::FormLayout layout = toolkit::ParseLayout(SmallLayout);
  // 96 is the base at which every factor is 1, so nothing may change.
  const toolkit::FormLayout same = toolkit::ScaleLayout(layout, 96);
  EXPECT_EQ(same.clientWidth, 101);
  EXPECT_EQ(same.controls[0].bounds, layout.controls[0].bounds);
  const toolkit::FormLayout larger = toolkit::ScaleLayout(layout, 120); // 5/4, halves away from zero
  EXPECT_EQ(larger.left, 10);
  EXPECT_EQ(larger.top, 20);
  EXPECT_EQ(larger.clientWidth, 126);                                      // 126.25
  EXPECT_EQ(larger.clientHeight, 64);                                      // 63.75
  EXPECT_EQ(larger.controls[0].bounds, (toolkit::Bounds{10, 10, 94, 31})); // 93.75, 31.25
  EXPECT_EQ(larger.font.height, 15);
  EXPECT_EQ(larger.controls[2].font->height, 19); // 18.75
  // 144/96 is 3/2, which turns 8 40 161 17 into 12, 60, 241.5 and 25.5. These are the exact halves
  // in this test, and they must round up to 242 and 26.
  EXPECT_EQ(toolkit::ScaleLayout(layout, 144).controls[2].bounds,
            (toolkit::Bounds{12, 60, 242, 26})); // 241.5, 25.5
}

TEST(DialogKeys, TabEnterAndEscapeUnlessTheWindowTakesThemItself) {
  using toolkit::DialogKey;
  // dialogCode stands for the focused control's answer to WM_GETDLGCODE, which decides whether the
  // dialog or the control gets the key.
  struct Row {
    WPARAM key;
    bool shift;
    LRESULT dialogCode;
    DialogKey meant;
  };
  // The answer of a push button that is not the default one.
  const LRESULT button = DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  const Row rows[] = {
      {VK_TAB, false, button, DialogKey::Next},
      {VK_TAB, true, button, DialogKey::Previous},
      {VK_TAB, false, DLGC_BUTTON, DialogKey::Next}, // a check box
      {VK_RETURN, false, button, DialogKey::Enter},
      {VK_RETURN, true, DLGC_BUTTON, DialogKey::Enter},
      {VK_ESCAPE, false, button, DialogKey::Escape},
      {VK_SPACE, false, button, DialogKey::None}, // the button's own key
      {'A', false, button, DialogKey::None},
      {VK_DOWN, false, button, DialogKey::None},
      {VK_TAB, false, DLGC_WANTTAB | DLGC_HASSETSEL, DialogKey::None},        // an edit that takes Tab
      {VK_RETURN, false, DLGC_WANTTAB | DLGC_HASSETSEL, DialogKey::Enter},    // but not Enter
      {VK_RETURN, false, DLGC_WANTALLKEYS | DLGC_HASSETSEL, DialogKey::None}, // one that takes all keys
      {VK_ESCAPE, false, DLGC_WANTMESSAGE, DialogKey::None},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("key " + std::to_string(row.key) + (row.shift ? " with Shift" : "") + ", code " +
                 std::to_string(row.dialogCode));
    // A control claims keys bit by bit: DLGC_WANTTAB takes Tab away from the dialog but leaves it
    // Enter, while DLGC_WANTALLKEYS takes Enter too. DLGC_WANTMESSAGE has the same value as
    // DLGC_WANTALLKEYS, so the Escape row tests that bit with another key.
    EXPECT_EQ(toolkit::DialogKeyOf(row.key, row.shift, row.dialogCode), row.meant);
  }
}
