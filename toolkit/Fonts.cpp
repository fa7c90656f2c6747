/*
 * Turns a layout's font description into a GDI font, settling first on a face the system has.
 * InstalledFontFace tries the named face and then its listed candidates, and CreateLayoutFont puts
 * the answer into the LOGFONTW. Nothing is cached, so each call asks the system again.
 */
#include "toolkit/Fonts.h"

#include <array>
#include <string_view>

#include "toolkit/Text.h"

namespace toolkit {

namespace {

struct Replacement {
  std::wstring_view face;
  std::array<std::wstring_view, 3> candidates;
};

constexpr Replacement Replacements[] = {
    {L"ＭＳ Ｐゴシック", {L"MS PGothic", L"IPAPGothic", L"IPA Pゴシック"}},
    {L"ＭＳ ゴシック", {L"MS Gothic", L"IPAGothic", L"IPAゴシック"}},
};

int CALLBACK NoteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  // Zero stops the enumeration: one match is enough.
  return 0;
}

bool FaceInstalled(std::wstring_view face, uint8_t charset) {
  // The name needs room for its closing null: of 32 places, 31 are usable.
  if (face.size() >= LF_FACESIZE)
    return false;
  LOGFONTW query{};
  query.lfCharSet = charset;
  face.copy(query.lfFaceName, face.size());
  bool found = false;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &query, NoteFound, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

} // namespace

std::wstring InstalledFontFace(const std::wstring& face, uint8_t charset) {
  if (FaceInstalled(face, charset))
    return face;
  for (const Replacement& replacement : Replacements) {
    // Names are compared exactly as spelled; a face without an entry here falls through to the end
    // unchanged.
    if (replacement.face != face)
      continue;
    for (std::wstring_view candidate : replacement.candidates)
      if (FaceInstalled(candidate, charset))
        return std::wstring(candidate);
  }
  return face;
}

HFONT CreateLayoutFont(const FontDescription& font) {
  LOGFONTW description{};
  description.lfHeight = -font.height; // negative: character height, not cell height
  description.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
  description.lfItalic = font.italic;
  description.lfUnderline = font.underline;
  description.lfCharSet = font.charset;
  description.lfOutPrecision = OUT_DEFAULT_PRECIS;
  description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  description.lfQuality = DEFAULT_QUALITY;
  description.lfPitchAndFamily = DEFAULT_PITCH;
  const std::wstring face = InstalledFontFace(Utf8ToWide(font.name), font.charset);
  // The last place stays zero from the initialisation, so a longer name is cut but still ended.
  face.copy(description.lfFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&description);
}

} // namespace toolkit
