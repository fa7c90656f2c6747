/*
 * Wires the about window's button to Close, and clears the global pointer when the window it names
 * is destroyed.
 */
#include "ui/TsxAbout.h"

TTsxAboutForm* TsxAboutForm = nullptr;

TTsxAboutForm::TTsxAboutForm(toolkit::TApplication& owner) : TTsxFormBase(owner) {
  SetHandler("Button1Click", [this] { Button1Click(); });
  LoadLayout(L"TTSXABOUTFORM");
  Button1 = &Component<toolkit::TButton>("Button1");
  Image1 = &Component<toolkit::TImage>("Image1");
}

TTsxAboutForm::~TTsxAboutForm() {
  // Destroying any other instance leaves the pointer alone.
  if (TsxAboutForm == this)
    TsxAboutForm = nullptr;
}

void TTsxAboutForm::Button1Click() {
  Close();
}
