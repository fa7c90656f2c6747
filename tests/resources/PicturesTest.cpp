// The committed pictures, read as the files that the resource compiler embeds: the about picture, the
// toolbar bitmap and the icon. The host and the window toolkit read these headers, so every field that
// they rely on is checked byte for byte.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Uses EXPECT because ASSERT cannot return from a function with a result. A file that does not
// open gives an empty vector, which the size checks and field() then report as well. Binary mode
// prevents any line-end translation from changing the bytes.
Bytes readPicture(const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(RESOURCES_DIR) / name;
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << "cannot open " << path;
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Little-endian fields; a read past the end fails the test instead of reading out of bounds.
std::uint32_t field(const Bytes& bytes, std::size_t offset, std::size_t size) {
  // The 0 returned after the failure may satisfy a check that expects 0, but the test has already
  // failed by then.
  if (offset + size > bytes.size()) {
    ADD_FAILURE() << "field at " << offset << " lies past the end (" << bytes.size() << " bytes)";
    return 0;
  }
  std::uint32_t value = 0;
  // Goes from the highest byte down, shifting earlier bytes up: for 34 12 in the file, value is
  // 0x12 and then 0x1234. Testing i before the decrement ends the loop at 0 although i is
  // unsigned.
  for (std::size_t i = size; i-- > 0;) {
    value = value << 8 | bytes[offset + i];
  }
  return value;
}

std::uint32_t u8(const Bytes& bytes, std::size_t offset) {
  return field(bytes, offset, 1);
}
std::uint32_t u16(const Bytes& bytes, std::size_t offset) {
  return field(bytes, offset, 2);
}
std::uint32_t u32(const Bytes& bytes, std::size_t offset) {
  return field(bytes, offset, 4);
}
// Signed, so that a negative height, which marks a top-down bitmap, would show up as negative and
// not as a huge number.
std::int32_t i32(const Bytes& bytes, std::size_t offset) {
  return static_cast<std::int32_t>(field(bytes, offset, 4));
}

// Sizes of the two headers at the start of a .bmp file. The icon's image has no file header and
// starts directly with the 40-byte info header.
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
// About 72 pixels per inch, since 2834 * 0.0254 is just under 72.
constexpr std::int32_t kPixelsPerMetre = 2834;

// The expected layout of one 4-bit bitmap. rowBytes is the stored length of a row, padded to a
// multiple of 4: 300 pixels take 150 bytes and are stored in 152.
struct BitmapFormat {
  const char* file;
  std::int32_t width;
  std::int32_t height;
  std::uint32_t paletteEntries; // also the colours used and the colours important
  std::uint32_t rowBytes;
  std::uint32_t pixelOffset;
  std::uint32_t fileSize;
};

// The order matters: the colour-count test takes the about picture as entry 0. A new entry is
// picked up by the three tests that loop over this table.
constexpr std::array kBitmaps{
    // The about window's picture: its exact stored layout.
    BitmapFormat{"about.bmp", 300, 140, 7, 152, 82, 21362},
    // Bitmap 101, the host's toolbar button: 16 colours, 17 bytes of pixels per row padded to 20.
    BitmapFormat{"bitmap101.bmp", 34, 34, 16, 20, 118, 798},
};

// Checks the file against the table and then the table against itself, so a mistyped row fails
// too. For about.bmp the pixels start at 14 + 40 + 4 * 7 = 82, and the file has 82 + 152 * 140 =
// 21362 bytes.
TEST(Pictures, BitmapFileHeaderPointsAtThePixels) {
  for (const BitmapFormat& format : kBitmaps) {
    SCOPED_TRACE(format.file);
    const Bytes bytes = readPicture(format.file);
    EXPECT_EQ(bytes.size(), format.fileSize);
    EXPECT_EQ(u8(bytes, 0), std::uint32_t{'B'});
    EXPECT_EQ(u8(bytes, 1), std::uint32_t{'M'});
    EXPECT_EQ(u32(bytes, 2), format.fileSize);
    EXPECT_EQ(u32(bytes, 6), 0u) << "reserved";
    EXPECT_EQ(u32(bytes, 10), format.pixelOffset);
    EXPECT_EQ(format.pixelOffset, kFileHeaderSize + kInfoHeaderSize + 4 * format.paletteEntries);
    EXPECT_EQ(format.fileSize, format.pixelOffset + format.rowBytes * format.height);
  }
}

// The offsets below count from the start of the info header, which comes right after the 14-byte
// file header.
TEST(Pictures, BitmapInfoHeaderDescribesAFourBitBottomUpImage) {
  for (const BitmapFormat& format : kBitmaps) {
    SCOPED_TRACE(format.file);
    const Bytes bytes = readPicture(format.file);
    const std::size_t info = kFileHeaderSize;
    EXPECT_EQ(u32(bytes, info + 0), kInfoHeaderSize);
    EXPECT_EQ(i32(bytes, info + 4), format.width);
    EXPECT_EQ(i32(bytes, info + 8), format.height) << "a positive height stores the rows bottom-up";
    EXPECT_EQ(u16(bytes, info + 12), 1u) << "planes";
    EXPECT_EQ(u16(bytes, info + 14), 4u) << "bits per pixel";
    EXPECT_EQ(u32(bytes, info + 16), 0u) << "compression: none";
    EXPECT_EQ(u32(bytes, info + 20), format.rowBytes * format.height) << "image size";
    EXPECT_EQ(i32(bytes, info + 24), kPixelsPerMetre);
    EXPECT_EQ(i32(bytes, info + 28), kPixelsPerMetre);
    EXPECT_EQ(u32(bytes, info + 32), format.paletteEntries) << "colours used";
    EXPECT_EQ(u32(bytes, info + 36), format.paletteEntries) << "colours important";
  }
}

// Looks at the bytes that carry no picture data: the fourth byte of each palette entry, after
// blue, green and red, and the padding at the end of each row.
TEST(Pictures, BitmapPaletteAndRowPaddingCarryNoStrayBytes) {
  for (const BitmapFormat& format : kBitmaps) {
    SCOPED_TRACE(format.file);
    const Bytes bytes = readPicture(format.file);
    ASSERT_EQ(bytes.size(), format.fileSize);
    for (std::uint32_t entry = 0; entry < format.paletteEntries; ++entry) {
      EXPECT_EQ(u8(bytes, kFileHeaderSize + kInfoHeaderSize + 4 * entry + 3), 0u)
          << "palette entry " << entry;
    }
    // Two pixels share a byte, and rounding up covers an odd width. For 300 pixels, bytes 150 and
    // 151 are padding; for 34 pixels, bytes 17 to 19 are.
    const std::uint32_t usedRowBytes = (format.width + 1) / 2;
    // Rows are counted as stored, so row 0 is the bottom line of the picture.
    for (std::int32_t row = 0; row < format.height; ++row) {
      for (std::uint32_t column = usedRowBytes; column < format.rowBytes; ++column) {
        EXPECT_EQ(u8(bytes, format.pixelOffset + row * format.rowBytes + column), 0u)
            << "padding of stored row " << row;
      }
    }
  }
}

TEST(Pictures, AboutPictureUsesEachOfItsSevenColoursAndNoOther) {
  const BitmapFormat& format = kBitmaps[0];
  const Bytes bytes = readPicture(format.file);
  // Has to be an ASSERT: the loop below indexes bytes directly, without the bounds check in
  // field().
  ASSERT_EQ(bytes.size(), format.fileSize);
  // Sixteen counters, because four bits can hold 0 to 15 even though the palette has only seven
  // entries.
  std::array<int, 16> pixelsPerIndex{};
  for (std::int32_t row = 0; row < format.height; ++row) {
    for (std::int32_t x = 0; x < format.width; ++x) {
      const std::uint32_t byte = bytes[format.pixelOffset + row * format.rowBytes + x / 2];
      // The left pixel of each pair is in the high four bits. For example, x = 5 is in byte 2 of
      // the row, in the low four bits.
      ++pixelsPerIndex[x % 2 == 0 ? byte >> 4 : byte & 0x0F];
    }
  }
  // Indices 0 to 6 must each occur at least once, and 7 to 15 must not occur at all.
  for (std::uint32_t index = 0; index < pixelsPerIndex.size(); ++index) {
    SCOPED_TRACE("palette index " + std::to_string(index));
    if (index < format.paletteEntries) {
      EXPECT_GT(pixelsPerIndex[index], 0) << "an important colour that no pixel uses";
    } else {
      EXPECT_EQ(pixelsPerIndex[index], 0) << "pixels beyond the palette";
    }
  }
}

// The icon: a directory of one entry, then the image: header, 16-entry palette, colour image, mask.
constexpr std::size_t kIconDirectorySize = 6 + 16;
constexpr int kIconSide = 32;
constexpr std::size_t kIconPaletteSize = 16 * 4;
// Four bits per pixel: 32 * 32 / 2 = 512 bytes. A row takes 16 bytes, already a multiple of 4, so
// there is no padding to add.
constexpr std::size_t kIconColourSize = kIconSide * kIconSide / 2;
// One bit per pixel: 32 * 32 / 8 = 128 bytes, in rows of 4 bytes that need no padding either.
constexpr std::size_t kIconMaskSize = kIconSide * kIconSide / 8;
// 40 + 64 + 512 + 128 = 744 bytes; with the 22 bytes of the directory the file has 766.
constexpr std::size_t kIconImageSize = kInfoHeaderSize + kIconPaletteSize + kIconColourSize + kIconMaskSize;

// The first 6 bytes describe the file as a whole, and the 16 bytes from offset 6 are the single
// entry. Its last two fields give the image's size and place, which must be 744 bytes starting at
// offset 22.
TEST(Pictures, IconDirectoryHoldsOneThirtyTwoPixelSixteenColourImage) {
  const Bytes bytes = readPicture("mainicon.ico");
  EXPECT_EQ(bytes.size(), kIconDirectorySize + kIconImageSize);
  EXPECT_EQ(u16(bytes, 0), 0u) << "reserved";
  EXPECT_EQ(u16(bytes, 2), 1u) << "type: icon";
  EXPECT_EQ(u16(bytes, 4), 1u) << "image count";
  EXPECT_EQ(u8(bytes, 6), 32u) << "width";
  EXPECT_EQ(u8(bytes, 7), 32u) << "height";
  EXPECT_EQ(u8(bytes, 8), 16u) << "colour count";
  EXPECT_EQ(u8(bytes, 9), 0u) << "reserved";
  EXPECT_EQ(u16(bytes, 10), 1u) << "planes";
  EXPECT_EQ(u16(bytes, 12), 4u) << "bits per pixel";
  EXPECT_EQ(u32(bytes, 14), kIconImageSize) << "image bytes";
  EXPECT_EQ(u32(bytes, 18), kIconDirectorySize) << "image offset";
}

// The header's height covers both parts, so it is 64 for an icon of 32 rows, and the image size is
// 512 + 128 = 640 bytes, without header and palette.
TEST(Pictures, IconImageHeaderCountsColourImageAndMask) {
  const Bytes bytes = readPicture("mainicon.ico");
  const std::size_t image = kIconDirectorySize;
  EXPECT_EQ(u32(bytes, image + 0), kInfoHeaderSize);
  EXPECT_EQ(i32(bytes, image + 4), kIconSide);
  EXPECT_EQ(i32(bytes, image + 8), 2 * kIconSide) << "colour image and mask, one above the other";
  EXPECT_EQ(u16(bytes, image + 12), 1u) << "planes";
  EXPECT_EQ(u16(bytes, image + 14), 4u) << "bits per pixel";
  EXPECT_EQ(u32(bytes, image + 16), 0u) << "compression: none";
  EXPECT_EQ(u32(bytes, image + 20), kIconColourSize + kIconMaskSize) << "image size";
  EXPECT_EQ(u32(bytes, image + 32), 0u) << "colours used: 0 means all 16 of the palette";
  for (std::size_t entry = 0; entry < 16; ++entry) {
    EXPECT_EQ(u8(bytes, image + kInfoHeaderSize + 4 * entry + 3), 0u) << "palette entry " << entry;
  }
}

// Reads the mask and the colour image side by side. Both store their rows in the same order, so
// one row number addresses the same line in each. The size ASSERT comes first because the lambdas
// index bytes directly.
TEST(Pictures, IconMotifStandsOnATransparentGround) {
  const Bytes bytes = readPicture("mainicon.ico");
  ASSERT_EQ(bytes.size(), kIconDirectorySize + kIconImageSize);
  const std::size_t colour = kIconDirectorySize + kInfoHeaderSize + kIconPaletteSize;
  const std::size_t mask = colour + kIconColourSize;
  // The highest bit of a mask byte is the leftmost pixel. For x = 10, row = 2 that is byte 2 * 4 +
  // 1 = 9 of the mask, shifted right by 7 - 2 = 5.
  auto transparent = [&](int x, int row) { return (bytes[mask + row * 4 + x / 8] >> (7 - x % 8) & 1) != 0; };
  auto colourIndex = [&](int x, int row) {
    const std::uint8_t byte = bytes[colour + row * 16 + x / 2];
    return x % 2 == 0 ? byte >> 4 : byte & 0x0F;
  };
  int transparentPixels = 0;
  for (int row = 0; row < kIconSide; ++row) {
    for (int x = 0; x < kIconSide; ++x) {
      if (transparent(x, row)) {
        ++transparentPixels;
        // The mask keeps the screen and the colour image is then XORed onto it: anything but black
        // would tint the ground around the motif.
        EXPECT_EQ(colourIndex(x, row), 0) << "transparent pixel " << x << ", stored row " << row;
      }
    }
  }
  EXPECT_TRUE(transparent(0, 0) && transparent(kIconSide - 1, 0) && transparent(0, kIconSide - 1) &&
              transparent(kIconSide - 1, kIconSide - 1))
      << "the corners show the ground";
  EXPECT_FALSE(transparent(kIconSide / 2, kIconSide / 2)) << "the centre shows the motif";
  // At least one pixel more than half must be opaque: fewer than 512 of the 1024 may be
  // transparent.
  EXPECT_LT(transparentPixels, kIconSide * kIconSide / 2) << "the motif fills most of the icon";
}

} // namespace
