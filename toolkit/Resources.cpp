/*
 * Finds a resource in a module and returns a view straight onto its bytes, without copying them.
 */
#include "toolkit/Resources.h"

#include <stdexcept>

#include "toolkit/Text.h"

namespace toolkit {

std::string_view ModuleResource(HINSTANCE module, const wchar_t* name, const wchar_t* type) {
  HRSRC found = FindResourceW(module, name, type);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) {
    // An integer name is a number carried in the pointer, so it must not be read as text.
    const std::string shownName =
        IS_INTRESOURCE(name) ? std::to_string(reinterpret_cast<uintptr_t>(name)) : WideToUtf8(name);
    throw std::runtime_error("resource " + shownName + " is missing");
  }
  return {static_cast<const char*>(bytes), SizeofResource(module, found)};
}

} // namespace toolkit
