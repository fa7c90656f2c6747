// NodeNames.h - the names the host gives the objects a plug-in makes ("Skin 1", "Skin 2", ...): the
// plug-in names none, and a scene file names each node once. Plain C++, tested natively.
#ifndef VELDAMO_HOST_NODENAMES_H
#define VELDAMO_HOST_NODENAMES_H

#include <set>
#include <string>

namespace tsxhost {

// "STEM N" for the smallest N from 1 on that is not in `taken`.
std::wstring FirstFreeName(const std::wstring& stem, const std::set<std::wstring>& taken);

} // namespace tsxhost

#endif
