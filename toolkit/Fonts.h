// Fonts.h - fonts as a layout names them, with a replacement where the named face is not installed.
#ifndef VELDAMO_TOOLKIT_FONTS_H
#define VELDAMO_TOOLKIT_FONTS_H

#include <string>

#include <windows.h>

#include "toolkit/Layout.h"

namespace toolkit {

// The face to ask GDI for: `face` when the system has it in `charset`, else the first installed
// replacement of the same metrics (MS PGothic's English name, then IPAPGothic, which is built to its
// metrics), else `face` itself and GDI's own choice.
std::wstring InstalledFontFace(const std::wstring& face, uint8_t charset);

// A new font of that description (the caller deletes it); the height is the character height in pixels.
HFONT CreateLayoutFont(const FontDescription& font);

} // namespace toolkit

#endif
