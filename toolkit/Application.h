// Application.h - the toolkit's application object: owner of the forms, keeper of the title.
//
// In a library the application object has no window of its own; it exists from the toolkit's
// initialisation to its finalisation and destroys the forms it owns when it is destroyed.
#ifndef VELDAMO_TOOLKIT_APPLICATION_H
#define VELDAMO_TOOLKIT_APPLICATION_H

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

namespace toolkit {

class TDialogKeyHook;
class TForm;

// The file name of `path` without its folder, cut at its first full stop, in lower case after its
// first character, which stays as it is: "C:\\tS4\\trueSpace4.exe" gives "truespace4", "TS.EXE" "Ts".
std::wstring ApplicationTitleFromPath(std::wstring_view path);

class TApplication {
public:
  // `module` is the module whose resources the forms are built from.
  explicit TApplication(HINSTANCE module);
  // Destroys every form it owns, the last made first, then unregisters the forms' window classes.
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  HINSTANCE Module() const { return module_; }
  HWND Handle() const { return nullptr; } // no window in a library
  // The host executable's name, see ApplicationTitleFromPath.
  const std::wstring& Title() const { return title_; }

  // Makes a form owned by this object; it lives until this object is destroyed.
  template <class Form> Form& CreateForm() {
    StartDialogKeys();
    auto form = std::make_unique<Form>(*this);
    Form& made = *form;
    forms_.push_back(std::move(form));
    return made;
  }

  // Shows the standard error box for `error` (call it inside a catch block for the current one).
  void ShowException(const std::exception& error) const;
  // Shows the exception in flight in the standard error box; never throws.
  void HandleException() const noexcept;

  // Registers a window class of the module once; the application unregisters it when destroyed.
  void RegisterWindowClass(const std::wstring& className, WNDPROC procedure);

  // The window of one of its forms that `window` is or lies in; 0 when there is none.
  HWND FormWindowOf(HWND window) const;

private:
  // Hooks the dialog keys of the calling thread, the user interface's, once its first form is made.
  void StartDialogKeys();

  HINSTANCE module_;
  std::wstring title_;
  std::vector<std::unique_ptr<TForm>> forms_;
  std::vector<std::wstring> windowClasses_;
  std::unique_ptr<TDialogKeyHook> dialogKeys_; // from the first form to the end
};

// The application object; none before InitializeToolkit and after FinalizeToolkit.
TApplication* Application();

// Makes the application object. Makes no window, so it may run while the module is being loaded.
void InitializeToolkit(HINSTANCE module);
// Ends the toolkit. With `destroyWindows` the application object is destroyed with its forms; without
// it (the process is ending and other modules may already be gone) it is abandoned untouched.
void FinalizeToolkit(bool destroyWindows);

} // namespace toolkit

#endif
