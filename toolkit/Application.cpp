/*
 * Holds the one application object of the module and what its forms share: the title, the window
 * classes and the dialog key hook. InitializeToolkit must run before Application() gives anything
 * but null. Errors from window events come to HandleException, which shows them under the title.
 * At the end the forms go first, then the hook, then the window classes.
 */
#include "toolkit/Application.h"

#include <algorithm>

#include "toolkit/DialogKeys.h"
#include "toolkit/ErrorBox.h"
#include "toolkit/Form.h"
#include "toolkit/Text.h"

namespace toolkit {

namespace {
TApplication* TheApplication = nullptr;

std::wstring ModuleFileName(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    const DWORD length = GetModuleFileNameW(module, path.data(), DWORD(path.size()));
    // A result equal to the buffer size means a cut path: 260 of 260 characters doubles the buffer
    // to 520. A failed call returns 0 and so gives an empty path.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}
} // namespace

std::wstring ApplicationTitleFromPath(std::wstring_view path) {
  const size_t slash = path.find_last_of(L"\\/:");
  std::wstring title(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
  title = title.substr(0, title.find(L'.'));
  if (title.size() > 1)
    CharLowerBuffW(title.data() + 1, DWORD(title.size() - 1));
  return title;
}

TApplication::TApplication(HINSTANCE module)
    : module_(module), title_(ApplicationTitleFromPath(ModuleFileName(nullptr))) {}

TApplication::~TApplication() {
  // A class cannot be unregistered while a window of it exists, so the forms go first.
  while (!forms_.empty())
    forms_.pop_back();
  dialogKeys_.reset();
  for (const std::wstring& className : windowClasses_)
    UnregisterClassW(className.c_str(), module_);
}

void TApplication::ShowException(const std::exception& error) const {
  ShowErrorBox(title_, Utf8ToWide(error.what()));
}

void TApplication::HandleException() const noexcept {
  try {
    try {
      // Rethrows the exception being handled; with none in flight this would end the process.
      throw;
    } catch (const std::exception& error) {
      ShowException(error);
    } catch (...) {
      ShowErrorBox(title_, L"Unknown exception");
    }
  } catch (...) {
    // Showing the box failed as well (no memory); there is nothing left to tell the user with.
  }
}

void TApplication::RegisterWindowClass(const std::wstring& className, WNDPROC procedure) {
  if (std::find(windowClasses_.begin(), windowClasses_.end(), className) != windowClasses_.end())
    return;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = module_;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = className.c_str();
  if (!RegisterClassExW(&windowClass))
    throw std::runtime_error("the window class " + WideToUtf8(className) + " cannot be registered");
  // Noted only after success, so the destructor unregisters just what was registered here.
  windowClasses_.push_back(className);
}

HWND TApplication::FormWindowOf(HWND window) const {
  HWND root = GetAncestor(window, GA_ROOT);
  for (const auto& form : forms_)
    if (root && form->HandleAllocated() && form->Handle() == root)
      return root;
  return nullptr;
}

void TApplication::StartDialogKeys() {
  if (!dialogKeys_)
    dialogKeys_ = std::make_unique<TDialogKeyHook>([](HWND window) {
      const TApplication* application = Application();
      return application ? application->FormWindowOf(window) : nullptr;
    });
}

TApplication* Application() {
  return TheApplication;
}

void InitializeToolkit(HINSTANCE module) {
  if (!TheApplication)
    TheApplication = new TApplication(module);
}

void FinalizeToolkit(bool destroyWindows) {
  if (destroyWindows)
    delete TheApplication;
  TheApplication = nullptr;
}

} // namespace toolkit
