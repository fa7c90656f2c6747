// tsxGetData writes the bytes of the record and nothing else.
#include <array>
#include <cstring>

#include <gtest/gtest.h>

#include "tests/windows/WindowProbe.h"

namespace {

constexpr unsigned char Fill = 0xA5;

// The whole record as the host should see it after the call, starting from a buffer of Fill bytes.
std::array<unsigned char, 128> ExpectedBytes() {
  std::array<unsigned char, 128> bytes;
  bytes.fill(Fill);
  std::memcpy(bytes.data(), "VELDAMO-RIX", 12);         // with its NUL; 12 to 31 untouched
  std::memcpy(bytes.data() + 32, "Studio PELMORA", 15); // with its NUL; 47 to 95 untouched
  bytes[96] = 101;                                      // BitmapId, little-endian
  bytes[97] = 0;
  bytes[98] = 1; // StringId
  bytes[99] = 0;
  return bytes; // 100 to 127: beyond the record, untouched
}

class PluginInfoBytes : public HostTest {};

} // namespace

TEST_F(PluginInfoBytes, WritesTheTextsNumbersAndNothingElse) {
  std::array<unsigned char, 128> buffer;
  buffer.fill(Fill);
  plugin_.GetData(reinterpret_cast<PluginInfo*>(buffer.data()), 0xDEADBEEF);
  const auto expected = ExpectedBytes();
  for (size_t i = 0; i < buffer.size(); ++i)
    EXPECT_EQ(int(buffer[i]), int(expected[i])) << "byte " << i;
}

TEST_F(PluginInfoBytes, SecondCallWritesTheSameAndMakesNoWindow) {
  std::array<unsigned char, 128> first, second;
  first.fill(Fill);
  second.fill(0x00);
  plugin_.GetData(reinterpret_cast<PluginInfo*>(first.data()), 0);
  plugin_.GetData(reinterpret_cast<PluginInfo*>(first.data()), 1);
  plugin_.GetData(reinterpret_cast<PluginInfo*>(second.data()), 2);
  EXPECT_EQ(first, ExpectedBytes());
  // The written bytes are the same whatever was there before.
  for (size_t i : {0u, 11u, 32u, 46u, 96u, 97u, 98u, 99u})
    EXPECT_EQ(first[i], second[i]) << "byte " << i;
  EXPECT_TRUE(ThreadWindows(MainFormClass).empty());
  EXPECT_TRUE(ThreadWindows(AboutFormClass).empty());
}
