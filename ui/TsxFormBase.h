// TsxFormBase.h - the base class of the plug-in's windows: owned by the host's main view, and driven
// by the plug-in's entry points.
#ifndef VELDAMO_TSXFORMBASE_H
#define VELDAMO_TSXFORMBASE_H

#include <cstdint>

#include "toolkit/Form.h"

// Base of every plug-in window: each time the window is made, it is made owned by the host's main view.
class TTsxFormBase : public toolkit::TForm {
public:
  using TForm::TForm;

  // Shows the window and brings it to the front; gives 0.
  virtual int32_t PlugLeftClick();
  // Hides the window.
  virtual void PlugDeactivate();
  // Does nothing.
  virtual void PlugRightClick();

protected:
  // The toolkit's parameters, with the owner asked anew from the host every time.
  void CreateParams(toolkit::TCreateParams& params) override;
};

#endif
