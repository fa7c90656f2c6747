// The plug-in's exports and imports, read from its loaded image.
#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "refhost/win32/RefHostHooks.h"
#include "tests/windows/Plugin.h"

namespace {

// A module handle is the address at which the image is loaded, so the DOS header lies right there
// and e_lfanew leads from it to the NT headers.
const IMAGE_NT_HEADERS* NtHeaders(HMODULE module) {
  const auto* base = reinterpret_cast<const BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  return reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
}

// In a loaded image an RVA is simply an offset from the base, so no section table has to be
// searched.
template <class T> const T* AtRva(HMODULE module, DWORD rva) {
  return reinterpret_cast<const T*>(reinterpret_cast<const BYTE*>(module) + rva);
}

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// Each test gets its own Plugin member and loads the library again. The main view is created
// before the load, and a failed load ends the test before its body runs.
class Exports : public ::testing::Test {
protected:
  void SetUp() override {
    refhostCreateMainView();
    ASSERT_TRUE(plugin_.Load()) << "LoadLibrary failed with error " << GetLastError();
  }
  Plugin plugin_;
};

const std::map<std::string, WORD> ExpectedOrdinals = {
    {"tsxGetData", 1}, {"tsxOnLeftClick", 2}, {"tsxDeactivate", 3}, {"tsxOnRightClick", 4}};

} // namespace

// CallPoppingTwoArguments(function, first, second): pushes the two arguments, calls the function, and
// gives how many bytes of the stack the function took away. A function of the C calling convention
// takes none: the caller pops. The stack is 16-byte aligned at the call and restored from the frame
// afterwards, so even a function that pops leaves this test running.
extern "C" int32_t CallPoppingTwoArguments(FARPROC function, uint32_t first, uint32_t second);
// The function pointer is at 8(%ebp), the arguments at 12 and 16; they are pushed last to first.
// After the alignment, 8 bytes of padding and two pushes of 4 make 16, so the stack is aligned
// again at the call. %esi keeps the stack pointer across it, being a register the callee must
// preserve. The difference afterwards is 0 when the caller pops and 8 when the callee removed both
// arguments. leal points %esp back at the three saved registers, whatever the callee did.
asm(R"(
    .text
    .globl _CallPoppingTwoArguments
    .def _CallPoppingTwoArguments; .scl 2; .type 32; .endef
_CallPoppingTwoArguments:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 8(%ebp), %eax
    andl $-16, %esp
    subl $8, %esp
    pushl 16(%ebp)
    pushl 12(%ebp)
    movl %esp, %esi
    call *%eax
    movl %esp, %eax
    subl %esi, %eax
    leal -12(%ebp), %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");

TEST_F(Exports, NameAndOrdinalGiveTheSameEntryPoint) {
  for (const auto& [name, ordinal] : ExpectedOrdinals) {
    SCOPED_TRACE(name);
    FARPROC byName = GetProcAddress(plugin_.Module(), name.c_str());
    // MAKEINTRESOURCEA passes the ordinal in place of a name pointer, which is how GetProcAddress
    // tells the two lookups apart.
    FARPROC byOrdinal = GetProcAddress(plugin_.Module(), MAKEINTRESOURCEA(ordinal));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName, byOrdinal);
  }
}

TEST_F(Exports, DirectoryHoldsExactlyTheFourEntryPointsFromOrdinalOne) {
  const auto& directory =
      NtHeaders(plugin_.Module())->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  ASSERT_NE(directory.VirtualAddress, 0u);
  const auto* exports = AtRva<IMAGE_EXPORT_DIRECTORY>(plugin_.Module(), directory.VirtualAddress);
  EXPECT_EQ(exports->Base, 1u);
  // As many functions as names, together with the map comparison below, leaves no room for an
  // entry exported by ordinal alone.
  EXPECT_EQ(exports->NumberOfFunctions, 4u);
  ASSERT_EQ(exports->NumberOfNames, 4u);
  EXPECT_STREQ(AtRva<char>(plugin_.Module(), exports->Name), "QD71203.tsx");
  const auto* names = AtRva<DWORD>(plugin_.Module(), exports->AddressOfNames);
  // This table holds indexes counted from zero, so Base is added to get the public ordinal: index
  // 0 becomes 1.
  const auto* nameOrdinals = AtRva<WORD>(plugin_.Module(), exports->AddressOfNameOrdinals);
  std::map<std::string, WORD> found;
  for (DWORD i = 0; i < exports->NumberOfNames; ++i)
    found[AtRva<char>(plugin_.Module(), names[i])] = WORD(nameOrdinals[i] + exports->Base);
  EXPECT_EQ(found, ExpectedOrdinals); // undecorated names: no "_" prefix, no "@n" suffix
}

TEST_F(Exports, ImportsOnlySystemLibrariesAndTheHostApi) {
  const auto& directory =
      NtHeaders(plugin_.Module())->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  ASSERT_NE(directory.VirtualAddress, 0u);
  wchar_t systemFolder[MAX_PATH];
  GetSystemDirectoryW(systemFolder, MAX_PATH);
  bool importsHostApi = false;
  // The descriptor table has no count; an entry whose Name is zero ends it.
  for (const auto* entry = AtRva<IMAGE_IMPORT_DESCRIPTOR>(plugin_.Module(), directory.VirtualAddress);
       entry->Name; ++entry) {
    const std::string name = AtRva<char>(plugin_.Module(), entry->Name);
    SCOPED_TRACE(name);
    const std::string lower = Lower(name);
    EXPECT_EQ(lower.find("libgcc"), std::string::npos);
    EXPECT_EQ(lower.find("libstdc++"), std::string::npos);
    EXPECT_EQ(lower.find("winpthread"), std::string::npos);
    // The host's own library is not expected in the system folder, so it skips the check below and
    // is only noted as present.
    if (lower == "tsxapi.dll") {
      importsHostApi = true;
      continue;
    }
    // Widening character by character is enough for the ASCII names of an import table.
    const std::wstring path = std::wstring(systemFolder) + L"\\" + std::wstring(name.begin(), name.end());
    EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES)
        << "not a library of the system folder";
  }
  EXPECT_TRUE(importsHostApi);
}

TEST_F(Exports, EachLeavesTheStackAsItFoundIt) {
  // tsxGetData gets the address of this structure and fills it, so it must be a real one. The
  // address fits uint32_t because the helper above is 32-bit code.
  PluginInfo info{};
  struct Row {
    const char* name;
    uint32_t first, second; // the arguments of tsxGetData; the others are given them and take none
  };
  const Row rows[] = {
      {"tsxGetData", uint32_t(reinterpret_cast<uintptr_t>(&info)), 0x12345678},
      {"tsxOnLeftClick", 1, 2},
      {"tsxDeactivate", 1, 2},
      {"tsxOnRightClick", 1, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FARPROC function = GetProcAddress(plugin_.Module(), row.name);
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(CallPoppingTwoArguments(function, row.first, row.second), 0) << "bytes popped by the callee";
  }
  // The filled name shows that the first argument arrived where the function expects it, so the
  // zero above comes from a call that did its work.
  EXPECT_STREQ(info.Name, "VELDAMO-RIX");
}
