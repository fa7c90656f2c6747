// The message boxes that the user sees, read from the screen.
#include <string>

#include <gtest/gtest.h>

#include "refhost/win32/RefHostHooks.h"
#include "tests/windows/MessageBoxWatcher.h"
#include "tests/windows/WindowProbe.h"
#include "toolkit/MessageDialog.h"
#include "toolkit/Text.h"

namespace {

// The toolkit application's title: this program's file name TsxHostTests.exe, cut at its full stop,
// in lower case after its first character.
constexpr wchar_t ApplicationTitle[] = L"Tsxhosttests";

HICON SystemIcon(const wchar_t* which) {
  return LoadIconW(nullptr, which);
}

// One box with the kind's icon and a single "OK" that is also the default button, centred on the screen.
void ExpectOkBox(const SeenBox& box, const std::wstring& title, const std::wstring& text, HICON icon) {
  EXPECT_EQ(box.title, title) << toolkit::WideToUtf8(box.title);
  EXPECT_EQ(box.text, text) << toolkit::WideToUtf8(box.text);
  EXPECT_EQ(box.icon, icon);
  ASSERT_EQ(box.buttons.size(), 1u);
  EXPECT_EQ(box.buttons[0].caption, L"OK");
  EXPECT_TRUE(box.buttons[0].isDefault);
  const int centreX = (box.rect.left + box.rect.right) / 2, centreY = (box.rect.top + box.rect.bottom) / 2;
  EXPECT_NEAR(centreX, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
  EXPECT_NEAR(centreY, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
}

class Messages : public HostTest, public ::testing::WithParamInterface<CloseBy> {
protected:
  HWND SkinButton(HWND window) { return ChildrenOf(window).at(0); }
};

} // namespace

TEST_P(Messages, NothingSelectedShowsTheErrorBoxWhileTheWindowsTakeNoInput) {
  HWND window = OpenMainForm();
  ASSERT_NE(window, nullptr);
  refhostSelect(0);
  const std::string screenshot =
      GetParam() == CloseBy::ClickingOk ? BuildOutputPath(VELDAMO_SCREENSHOTS_DIR, "error-box.png") : "";
  MessageBoxWatcher watcher(GetParam(), {window, MainView()}, screenshot);
  Click(SkinButton(window));
  const auto boxes = watcher.Finish();
  ASSERT_EQ(boxes.size(), 1u);
  ExpectOkBox(boxes[0], L"エラー", L"VLX : 01 - No object selected.", SystemIcon(IDI_ERROR));
  EXPECT_TRUE(boxes[0].closedAsAsked);
  EXPECT_EQ(boxes[0].watchedWindowsEnabled, (std::vector<bool>{false, false})) << "tool window, main view";
  // Afterwards the window is as before.
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_TRUE(IsWindowEnabled(window));
  EXPECT_TRUE(IsWindowEnabled(MainView()));
  EXPECT_EQ(refhostSceneObjectCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(ClosedBy, Messages,
                         ::testing::Values(CloseBy::ClickingOk, CloseBy::PressingEnter,
                                           CloseBy::PressingEscape),
                         [](const auto& info) { return std::string(CloseByName(info.param)); });

class ConversionFailure : public HostTest {};

TEST_F(ConversionFailure, ShowsTheStandardErrorBoxAndTheWindowStaysUsable) {
  LoadScene("errors/conversion-failure.json");
  HWND window = OpenMainForm();
  ASSERT_NE(window, nullptr);
  const uint32_t objectsBefore = refhostSceneObjectCount();
  {
    MessageBoxWatcher watcher(CloseBy::ClickingOk, {window},
                              BuildOutputPath(VELDAMO_SCREENSHOTS_DIR, "conversion-error-box.png"));
    Click(ChildrenOf(window).at(0));
    const auto boxes = watcher.Finish();
    ASSERT_EQ(boxes.size(), 1u);
    // The message with a full stop added, since its last character's code is above the full stop's.
    ExpectOkBox(boxes[0], ApplicationTitle, L"'3000000000' は整数ではありません.", SystemIcon(IDI_ERROR));
    EXPECT_EQ(boxes[0].watchedWindowsEnabled, std::vector<bool>{false});
  }
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_TRUE(IsWindowEnabled(window));
  EXPECT_EQ(refhostSceneObjectCount(), objectsBefore);
  // The next "Skin!" starts a new command.
  refhostSelect(0);
  MessageBoxWatcher watcher(CloseBy::ClickingOk);
  Click(ChildrenOf(window).at(0));
  const auto boxes = watcher.Finish();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"VLX : 01 - No object selected.");
}

TEST(InformationBox, HasTheInformationIconAndTitle) {
  // No step of the Skin command reports information, so the toolkit's dialog is shown directly.
  MessageBoxWatcher watcher(CloseBy::ClickingOk, {},
                            BuildOutputPath(VELDAMO_SCREENSHOTS_DIR, "information-box.png"));
  toolkit::MessageDlg(L"VLX : No error.", toolkit::TMsgDlgType::Information);
  const auto boxes = watcher.Finish();
  ASSERT_EQ(boxes.size(), 1u);
  ExpectOkBox(boxes[0], L"情報", L"VLX : No error.", SystemIcon(IDI_INFORMATION));
}
