// Resources.h - reading a module's own resources.
#ifndef VELDAMO_TOOLKIT_RESOURCES_H
#define VELDAMO_TOOLKIT_RESOURCES_H

#include <string_view>

#include <windows.h>

namespace toolkit {

// The bytes of a resource of `module`; they stay valid while the module is loaded. Throws
// std::runtime_error when there is no such resource.
std::string_view ModuleResource(HINSTANCE module, const wchar_t* name, const wchar_t* type);

} // namespace toolkit

#endif
