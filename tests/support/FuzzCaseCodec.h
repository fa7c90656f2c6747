// FuzzCaseCodec.h - the fuzzer's byte format: any byte string decodes to a FuzzCase, and any scene in
// depth-first order encodes to bytes that decode back to it bit for bit.
//
// Every read past the end of the input gives 0 (or the default named below), so decoding never
// fails. Integers are little-endian.
//
//   input     := header node*
//   header    := flags:u8 selection failAt:u16
//     flags     bit 0 "Apply Rotation of Axes"; bit 1 fail every allocation from failAt on (else only
//               failAt); bit 2 the host refuses the cylinder; bit 3 the message box raises an
//               exception after it was shown. failAt 0 fails nothing.
//     selection u8: 0xFF nothing selected; 0xFE then u32 node index; else a node index. An index is
//               taken modulo the number of nodes decoded (nothing is selected when there are none).
//   node      := op:u8, by op & 7 (p = op >> 3, 0..31):
//     0 polyhedron        count vertex[count] faces transform axes
//     1 ring polyhedron   count radius:coord phase:u8 z:coord transform axes
//                         a regular polygon at height z, vertex i at angle 2 pi (phase / 256 + i / count),
//                         with the default faces
//     2 open group        axes; the following nodes go into it
//     3 close group       back to the enclosing group (nothing at the top level)
//     4 other object      type: p < 31 a code from OtherTypes below, p = 31 then i32 (201 and 202 give 0)
//     5 repeat            the last polyhedron or other object again, p + 1 times (p = 31: then u16 n,
//                         n + 1 times), into the current group
//     6 nest              p + 1 groups (p = 31: then u16 n, n + 1 groups), each inside the one before,
//                         identity axes
//     7 close all         back to the top level
//   count     := u8 b: b < 0xF0 is the count; 0xF0 then u16; 0xF1 then u32; 0xF2.. SpecialCounts below
//   vertex    := coord coord coord
//   coord     := u8 c: c < 0xF0 gives (c even ? c / 2 : -(c + 1) / 2) / 8, from -15 to 14.875 in steps
//                of 1/8; 0xF0 then the float's 4 bytes; 0xF1.. SpecialCoordinates below
//   faces     := u8 m: 0 the ring and its reverse (the default); else face count m & 7, or m = 0xFF
//                then u16; then each face: its length (the vertex count when there are exactly two
//                faces, as the host guarantees; else u8 l, l = 0xFF then u16), then its entries
//   entry     := u8 e: e < 0xF0 the index e; 0xF0 -1; 0xF1 the vertex count n; 0xF2 INT_MAX;
//                0xF3 INT_MIN; 0xF4 the entry's own position i; 0xF5 n - 1 - i; 0xF6 then i32;
//                else i. Past the end of the input, entry i of an even face is i, of an odd face n - 1 - i.
//   transform := u8 t, by t & 3: 0 identity; 1 translation (3 coords); 2 rotation about z by
//                angle:u8 (2 pi angle / 256), then translation (3 coords); 3 the 12 floats row by row
//   axes      := u8 a, by a & 3: 0 identity; 1 position (3 coords); 2 identity position, the X and Y
//                axis directions turned about z by angle:u8; 3 position and X, Y, Z directions (12 coords)
//
// Decoding stops when the scene would exceed MaxNodes nodes, MaxVertices vertices or MaxCorners face
// entries in all (a larger vertex count, or a face of other than two, is cut to what is left), so
// that one input stays cheap to run; scenes beyond these
// (a million vertices or groups, counts that wrap in 16 bits) are cases of the reliability tests.
#ifndef VELDAMO_FUZZ_CASE_CODEC_H
#define VELDAMO_FUZZ_CASE_CODEC_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tests/support/FuzzCase.h"

namespace skinfuzz {

inline constexpr size_t MaxNodes = 5'000;
inline constexpr size_t MaxVertices = 20'000;
inline constexpr size_t MaxCorners = 60'000; // face entries

// count bytes 0xF2 to 0xFF: around the limit of a ring (1001), and larger rings.
inline constexpr uint32_t SpecialCounts[] = {1000, 1001, 1002, 1003, 2002, 2003, 240,
                                             255,  256,  511,  512,  4096, 8191, 20'000};

// coord bytes 0xF1 to 0xFF: the values that a section's keys and transforms must survive, as bit
// patterns (a quiet NaN, the infinities, values near and beyond the range of a key, a denormal, -0).
inline constexpr uint32_t SpecialCoordinateBits[] = {
    0x7FC00000u, // NaN
    0x7F800000u, // +infinity
    0xFF800000u, // -infinity
    0x7E967699u, // 1e38
    0xFE967699u, // -1e38
    0x48927C00u, // 3e5
    0xC8927C00u, // -3e5
    0x4851B717u, // 214748.359375, the largest float whose key fits 32 bits
    0x4851B718u, // 214748.375, the smallest beyond it
    0x00000001u, // the smallest denormal
    0x80000000u, // -0
    0x3D000000u, // 0.03125, whose product 312.5 lies exactly halfway between two keys
    0x47435000u, // 50000
    0x7F7FFFFFu, // the largest float
    0x800116C2u, // -1e-40, a negative denormal
};

// other-object codes for p = 0 to 30; never 201 (polyhedron) or 202 (group).
inline constexpr int32_t OtherTypes[] = {
    0,   1,   2,   3,   100,  200,   203,   204, 205, 206,  207,  208,  209,  210,       211,      212,
    250, 255, 256, 300, 1000, 65535, 65536, -1,  -2,  -200, -201, -202, -203, INT32_MAX, INT32_MIN};

// Decodes any bytes. The scene is in depth-first order; every two-faced polyhedron's faces list one
// entry per vertex; no other object has the type code of a polyhedron or a group.
FuzzCase DecodeFuzzCase(std::span<const uint8_t> bytes);

// Encodes a case whose scene is in depth-first order (each node's children follow it, before its next
// sibling), as the scene file reader gives it, within MaxNodes, MaxVertices and MaxCorners.
// Decoding the result gives the same scene bit for bit, node names aside.
std::vector<uint8_t> EncodeFuzzCase(const FuzzCase& fuzzCase);

} // namespace skinfuzz

#endif
