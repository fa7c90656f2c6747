// ExceptionGuard.h - a call into a plug-in that cannot take the host down: a structured exception (an
// access violation, an exception raised with RaiseException) or a C++ exception that ends in abort
// comes back as a failure with its description.
#ifndef VELDAMO_HOST_EXCEPTIONGUARD_H
#define VELDAMO_HOST_EXCEPTIONGUARD_H

#include <string>

#include <windows.h>

namespace tsxhost {

// Runs `call`(context) so that a structured exception leaving it comes back as false, with its code and
// address in `error`, instead of ending the process; so does a C++ exception that ends in abort. `what`
// names the call in that text.
bool CallGuarded(void (*call)(void*), void* context, const wchar_t* what, std::wstring& error);

} // namespace tsxhost

#endif
