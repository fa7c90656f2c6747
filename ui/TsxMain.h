// TsxMain.h - the tool window: "Skin!", "Close" and "Apply Rotation of Axes"; and the message box
// through which the skin builder reports.
#ifndef VELDAMO_TSXMAIN_H
#define VELDAMO_TSXMAIN_H

#include "skin/SkinCommand.h"
#include "ui/TsxFormBase.h"

class TTsxMainForm : public TTsxFormBase {
public:
  // Built from the layout TTSXMAINFORM, hidden.
  explicit TTsxMainForm(toolkit::TApplication& owner);
  ~TTsxMainForm() override;

  toolkit::TButton* Button1;     // "Skin!"
  toolkit::TButton* Button2;     // "Close"
  toolkit::TCheckBox* CheckBox1; // "Apply Rotation of Axes"

  // Runs the Skin command with the check box's state; returns when the command has ended.
  void Button1Click();
  // Closes (hides) the window.
  void Button2Click();
};

// The one instance; none until the host first asks for the tool window.
extern TTsxMainForm* TsxMainForm;

// Shows a skin builder message (UTF-8) in the toolkit's modal message dialog.
void ShowSkinMessage(const char* text, skin::SkinMessageKind kind);

#endif
