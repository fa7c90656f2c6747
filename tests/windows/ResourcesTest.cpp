// The module resources: what they hold and in which language.
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/windows/WindowProbe.h"
#include "toolkit/Text.h"

namespace {

constexpr WORD EnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
constexpr WORD Japanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);

// Gathers one language per call into the vector whose address arrives as the last argument;
// returning TRUE keeps the enumeration going, so a resource present in two languages yields two
// entries.
BOOL CALLBACK NoteLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR languages) {
  reinterpret_cast<std::vector<WORD>*>(languages)->push_back(language);
  return TRUE;
}

// The view points into the loaded module's own memory, so it needs no freeing but must not be used
// after the module is unloaded. A resource that isn't found gives an empty view, which Read turns
// into zeros, so the expectations on its fields fail instead of the test crashing.
std::string_view Bytes(HMODULE module, const wchar_t* type, const wchar_t* name, WORD language) {
  HRSRC found = FindResourceExW(module, type, name, language);
  if (!found)
    return {};
  return {static_cast<const char*>(LockResource(LoadResource(module, found))), SizeofResource(module, found)};
}

// Copies the bytes out instead of casting the pointer, because a structure may start at an
// unaligned offset, such as the icon entry at 6. A value that would run past the end comes back
// zeroed. T must be trivially copyable.
template <class T> T Read(std::string_view bytes, size_t offset) {
  T value{};
  if (offset + sizeof(T) <= bytes.size())
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

#pragma pack(push, 2)
// Two-byte packing keeps this at the stored 14 bytes (4 + 4 + 4 + 2); default alignment would pad
// it to 16, and the size check on the group would ask for too much.
struct IconDirectoryEntry {
  BYTE width, height, colorCount, reserved;
  WORD planes, bitCount;
  DWORD bytesInResource;
  WORD id;
};
#pragma pack(pop)

class Resources : public HostTest {
protected:
  // Empty when the resource is missing, so comparing with a one-element list catches a missing
  // resource, a wrong language and an extra one alike.
  std::vector<WORD> Languages(const wchar_t* type, const wchar_t* name) {
    std::vector<WORD> languages;
    EnumResourceLanguagesW(plugin_.Module(), type, name, NoteLanguage,
                           reinterpret_cast<LONG_PTR>(&languages));
    return languages;
  }
};

} // namespace

TEST_F(Resources, LanguagesOfBitmapStringAndIcon) {
  struct Row {
    const char* what;
    const wchar_t* type;
    const wchar_t* name;
    WORD language;
  };
  // Strings are stored in blocks of 16, and the block's number is id / 16 + 1: string 1 lies in
  // block 1, string 16 would lie in block 2.
  const Row rows[] = {
      {"bitmap 101", RT_BITMAP, MAKEINTRESOURCEW(101), EnglishUs},
      {"string table block of string 1", RT_STRING, MAKEINTRESOURCEW(1), Japanese},
      {"icon group MAINICON", RT_GROUP_ICON, L"MAINICON", Japanese},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(Languages(row.type, row.name), std::vector<WORD>{row.language});
  }
}

TEST_F(Resources, Bitmap101Is34By34With16Colours) {
  // A bitmap resource has no BITMAPFILEHEADER, so its info header starts at offset 0.
  const std::string_view bitmap = Bytes(plugin_.Module(), RT_BITMAP, MAKEINTRESOURCEW(101), EnglishUs);
  const auto header = Read<BITMAPINFOHEADER>(bitmap, 0);
  EXPECT_EQ(header.biWidth, 34);
  EXPECT_EQ(header.biHeight, 34);
  EXPECT_EQ(header.biPlanes, 1);
  EXPECT_EQ(header.biBitCount, 4);
}

TEST_F(Resources, String1NamesThePlugin) {
  wchar_t text[64] = {};
  // The length excludes the closing NUL and is 0 on failure, so a missing string compares as empty
  // text.
  const int length = LoadStringW(plugin_.Module(), 1, text, 64);
  EXPECT_EQ(std::wstring(text, size_t(length)), L"VELDAMO-RIX for trueSpace 3/4");
}

TEST_F(Resources, MainIconIsOne32By32ImageIn16Colours) {
  const std::string_view group = Bytes(plugin_.Module(), RT_GROUP_ICON, L"MAINICON", Japanese);
  // The group starts with three WORDs (reserved, type, count), hence the 6 bytes before the first
  // entry.
  ASSERT_GE(group.size(), 6u + sizeof(IconDirectoryEntry));
  EXPECT_EQ(Read<WORD>(group, 2), 1) << "an icon, not a cursor";
  ASSERT_EQ(Read<WORD>(group, 4), 1) << "one image";
  const auto entry = Read<IconDirectoryEntry>(group, 6);
  EXPECT_EQ(entry.width, 32);
  EXPECT_EQ(entry.height, 32);
  EXPECT_EQ(entry.colorCount, 16);
  // The group holds only the directory; the entry's id names the separate RT_ICON resource with
  // the pixels.
  const std::string_view image = Bytes(plugin_.Module(), RT_ICON, MAKEINTRESOURCEW(entry.id), Japanese);
  const auto header = Read<BITMAPINFOHEADER>(image, 0);
  EXPECT_EQ(header.biWidth, 32);
  EXPECT_EQ(header.biHeight, 64) << "colour and mask rows";
  EXPECT_EQ(header.biBitCount, 4);
}

TEST_F(Resources, LayoutsOfBothWindowsArePresent) {
  for (const wchar_t* layout : {L"TTSXMAINFORM", L"TTSXABOUTFORM"}) {
    SCOPED_TRACE(toolkit::WideToUtf8(layout));
    HRSRC found = FindResourceW(plugin_.Module(), layout, RT_RCDATA);
    ASSERT_NE(found, nullptr);
    EXPECT_GT(SizeofResource(plugin_.Module(), found), 0u);
  }
}

TEST_F(Resources, AboutPictureIsThe300By140BitmapFile) {
  HRSRC found = FindResourceW(plugin_.Module(), L"ABOUTPICTURE", RT_RCDATA);
  ASSERT_NE(found, nullptr);
  // This resource is a complete bitmap file, so the info header follows the 14-byte file header.
  const std::string_view file(static_cast<const char*>(LockResource(LoadResource(plugin_.Module(), found))),
                              SizeofResource(plugin_.Module(), found));
  ASSERT_EQ(file.size(), 21362u);
  const auto fileHeader = Read<BITMAPFILEHEADER>(file, 0);
  const auto info = Read<BITMAPINFOHEADER>(file, sizeof(BITMAPFILEHEADER));
  EXPECT_EQ(fileHeader.bfType, 0x4D42);
  EXPECT_EQ(fileHeader.bfSize, 21362u);
  // 14 bytes of file header, 40 of info header and 7 palette entries of 4 bytes make 82; the 21280
  // bytes of pixels bring the file to 21362.
  EXPECT_EQ(fileHeader.bfOffBits, 82u);
  EXPECT_EQ(info.biSize, 40u);
  EXPECT_EQ(info.biWidth, 300);
  EXPECT_EQ(info.biHeight, 140) << "positive: rows stored bottom-up";
  EXPECT_EQ(info.biPlanes, 1);
  EXPECT_EQ(info.biBitCount, 4);
  EXPECT_EQ(info.biCompression, DWORD(BI_RGB));
  // A row of 300 pixels at 4 bits takes 150 bytes, padded to 152 for four-byte alignment; 152 *
  // 140 = 21280.
  EXPECT_EQ(info.biSizeImage, 21280u);
  EXPECT_EQ(info.biXPelsPerMeter, 2834);
  EXPECT_EQ(info.biYPelsPerMeter, 2834);
  EXPECT_EQ(info.biClrUsed, 7u);
  EXPECT_EQ(info.biClrImportant, 7u);
}

// What Explorer's Properties > Details shows: the version resource, read as Windows reads it, from the
// file. VELDAMO_EXPECTED_VERSION is the project's version, from the build.
TEST_F(Resources, VersionResourceGivesTheProjectsVersionAndNames) {
  wchar_t path[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(plugin_.Module(), path, MAX_PATH), 0u);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  ASSERT_GT(size, 0u) << "the DLL has no version resource";
  // VerQueryValueW hands out pointers into this buffer, so it has to outlive every use of fixed
  // and value.
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, info.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  wchar_t numbers[64] = {};
  // Each DWORD packs two numbers: 0x00010002 and 0x00030000 give "1.2.3". The fourth number is
  // left out.
  swprintf(numbers, 64, L"%u.%u.%u", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
           HIWORD(fixed->dwFileVersionLS));
  EXPECT_EQ(std::wstring(numbers), std::wstring(VELDAMO_EXPECTED_VERSION));
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwFileType, DWORD(VFT_DLL));

  struct Row {
    const wchar_t* name;
    std::wstring expected;
  };
  const Row rows[] = {
      {L"FileVersion", VELDAMO_EXPECTED_VERSION},
      {L"ProductVersion", VELDAMO_EXPECTED_VERSION},
      {L"ProductName", L"VELDAMO-RIX"},
      {L"FileDescription", L"VELDAMO-RIX skinning plug-in for trueSpace 3 and 4"},
      {L"LegalCopyright", L"Copyright (c) VELDAMO-RIX contributors. MIT licence."},
      {L"OriginalFilename", L"QD71203.tsx"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(toolkit::WideToUtf8(row.name));
    wchar_t* value = nullptr;
    // The strings are filed under language 0409 (US English) and code page 04B0 (Unicode).
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + row.name;
    // Stops the test when a name is absent, since value would then be no valid string to compare.
    ASSERT_TRUE(VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length));
    EXPECT_EQ(std::wstring(value), row.expected);
  }
}
