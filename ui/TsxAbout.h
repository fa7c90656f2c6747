// TsxAbout.h - the about window: a picture and "OK".
#ifndef VELDAMO_TSXABOUT_H
#define VELDAMO_TSXABOUT_H

#include "ui/TsxFormBase.h"

class TTsxAboutForm : public TTsxFormBase {
public:
  // Built from the layout TTSXABOUTFORM, hidden.
  explicit TTsxAboutForm(toolkit::TApplication& owner);
  ~TTsxAboutForm() override;

  toolkit::TButton* Button1; // "OK"
  toolkit::TImage* Image1;

  // Closes (hides) the window.
  void Button1Click();
};

// The one instance; none until the host first asks for the about window.
extern TTsxAboutForm* TsxAboutForm;

#endif
