/*
 * Connects the tool window to the skin builder: a click passes the check box's state to BuildSkin,
 * and messages come back through ShowSkinMessage, registered in the constructor.
 */
#include "ui/TsxMain.h"

#include "skin/SkinCommand.h"
#include "toolkit/MessageDialog.h"
#include "toolkit/Text.h"

TTsxMainForm* TsxMainForm = nullptr;

TTsxMainForm::TTsxMainForm(toolkit::TApplication& owner) : TTsxFormBase(owner) {
  SetHandler("Button1Click", [this] { Button1Click(); });
  SetHandler("Button2Click", [this] { Button2Click(); });
  LoadLayout(L"TTSXMAINFORM");
  Button1 = &Component<toolkit::TButton>("Button1");
  Button2 = &Component<toolkit::TButton>("Button2");
  CheckBox1 = &Component<toolkit::TCheckBox>("CheckBox1");
  // A free function, so the handler holds no pointer to this form.
  skin::SetSkinMessageHandler(ShowSkinMessage);
}

TTsxMainForm::~TTsxMainForm() {
  skin::SetSkinMessageHandler(nullptr);
  if (TsxMainForm == this)
    TsxMainForm = nullptr;
}

void TTsxMainForm::Button1Click() {
  // Read at each click, so a changed tick counts from the next run.
  skin::BuildSkin(CheckBox1->Checked());
}

void TTsxMainForm::Button2Click() {
  Close();
}

void ShowSkinMessage(const char* text, skin::SkinMessageKind kind) {
  // Every kind other than Error gets the information style.
  toolkit::MessageDlg(toolkit::Utf8ToWide(text),
                      kind == skin::SkinMessageKind::Error ? toolkit::TMsgDlgType::Error
                                                           : toolkit::TMsgDlgType::Information,
                      0);
}
