#include "host/StatusBar.h"

#include <commctrl.h>

namespace tsxhost {

namespace {

enum Part { Objects, Selection, Blocks, Faults, Frame, Message, PartCount };
// Each part's share of the bar's width, in hundredths: the parts follow the window's width.
constexpr int PartShares[PartCount] = {8, 20, 18, 13, 17, 24};

} // namespace

void StatusBar::Create(HWND parent, int id) {
  window_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP | SBARS_TOOLTIPS,
                            0, 0, 0, 0, parent, reinterpret_cast<HMENU>(INT_PTR(id)),
                            reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  Resize();
}

int StatusBar::Height() const {
  RECT rect{};
  GetWindowRect(window_, &rect);
  return rect.bottom - rect.top;
}

void StatusBar::Resize() {
  SendMessageW(window_, WM_SIZE, 0, 0);
  RECT client{};
  GetClientRect(window_, &client);
  int edges[PartCount];
  int share = 0;
  for (int part = 0; part < PartCount; ++part) {
    share += PartShares[part];
    edges[part] = part == PartCount - 1 ? -1 : client.right * share / 100;
  }
  SendMessageW(window_, SB_SETPARTS, PartCount, LPARAM(edges));
}

void StatusBar::Show(const StatusFigures& figures) {
  const auto set = [&](int part, const std::wstring& text, UINT flags = 0) {
    SendMessageW(window_, SB_SETTEXTW, WPARAM(part | flags), LPARAM(text.c_str()));
  };
  set(Objects, L"Objects: " + std::to_wstring(figures.objects));
  set(Selection, L"Selection: " + (figures.selection.empty() ? std::wstring(L"none") : figures.selection));
  set(Blocks, L"Blocks outstanding: " + std::to_wstring(figures.outstandingBlocks));
  faulty_ = figures.faults > 0;
  const std::wstring faults =
      faulty_ ? L"HOST FAULTS: " + std::to_wstring(figures.faults) + L" - " + figures.latestFault
              : std::wstring(L"Host faults: 0");
  // Faults are drawn by the bar's owner, in red; without faults the part is plain text. An owner-drawn
  // part keeps no text of its own: its data is the address of faultsText_, which readers of the bar
  // (SB_GETTEXT gives that address back) find the text at. So the text is written only when it changes:
  // a reader that has the address while the bar shows something else (a new selection) still finds the
  // text there, not memory given back.
  if (faults != faultsText_)
    faultsText_.assign(faults);
  SendMessageW(window_, SB_SETTEXTW, WPARAM(Faults | (faulty_ ? SBT_OWNERDRAW : 0)),
               LPARAM(faultsText_.c_str()));
  // The part is narrow and the fault's text long: the whole of it shows as the part's tooltip.
  SendMessageW(window_, SB_SETTIPTEXTW, Faults, LPARAM(faulty_ ? faultsText_.c_str() : L""));
  wchar_t frame[80];
  if (figures.frameLayers > 1) {
    swprintf(frame, 80, L"%ls, frame %.1f ms in %u layers", figures.mode.c_str(), figures.frameMilliseconds,
             unsigned(figures.frameLayers));
  } else {
    swprintf(frame, 80, L"%ls, frame %.1f ms", figures.mode.c_str(), figures.frameMilliseconds);
  }
  set(Frame, frame);
  set(Message, figures.message);
  SendMessageW(window_, SB_SETTIPTEXTW, Message, LPARAM(figures.message.c_str()));
}

bool StatusBar::OnDrawItem(const DRAWITEMSTRUCT& item) {
  if (item.hwndItem != window_ || item.itemID != UINT(Faults) || !faulty_) {
    return false;
  }
  RECT rect = item.rcItem;
  HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
  FillRect(item.hDC, &rect, red);
  DeleteObject(red);
  SetTextColor(item.hDC, RGB(255, 255, 255));
  SetBkMode(item.hDC, TRANSPARENT);
  rect.left += 4;
  DrawTextW(item.hDC, faultsText_.c_str(), -1, &rect, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  return true;
}

} // namespace tsxhost
