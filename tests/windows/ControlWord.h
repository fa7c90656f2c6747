// ControlWord.h - the x87 control word of the calling thread, read and set by the instructions themselves
// (the C++ code of this program computes with SSE2 and never touches it).
#ifndef VELDAMO_TESTS_WINDOWS_CONTROL_WORD_H
#define VELDAMO_TESTS_WINDOWS_CONTROL_WORD_H

#include <cstdint>

// The word the plug-in's load step sets: every exception masked, extended precision, round to nearest.
inline constexpr uint16_t HostControlWord = 0x133F;
// Bit 6 of the control word is reserved and always reads as 1, on hardware and under Wine alike.
inline constexpr uint16_t ReservedControlWordBit = 0x0040;

inline uint16_t StoreControlWord() {
  uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

inline void LoadControlWord(uint16_t word) {
  asm volatile("fldcw %0" : : "m"(word));
}

#endif
