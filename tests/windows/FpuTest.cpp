// The x87 control word that the load step leaves on the loading thread.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "refhost/win32/RefHostHooks.h"
#include "tests/windows/ControlWord.h"
#include "tests/windows/Plugin.h"

namespace {

uint16_t StoreStatusWord() {
  uint16_t word;
  asm volatile("fnstsw %0" : "=m"(word));
  return word;
}

// dividend / divisor on the x87 unit itself (the C++ code of this program computes with SSE2).
long double X87Divide(double dividend, double divisor) {
  long double quotient;
  asm volatile("fldl %1\n\tfdivl %2\n\tfstpt %0\n\tfwait" : "=m"(quotient) : "m"(dividend), "m"(divisor));
  return quotient;
}

// A word that traps on division by zero (bit 2, the zero-divide mask, clear), double precision.
constexpr uint16_t TrappingControlWord = 0x027B;

class Fpu : public ::testing::Test {
protected:
  void SetUp() override {
    refhostCreateMainView();
    saved_ = StoreControlWord();
  }
  void TearDown() override {
    plugin_.Unload();
    asm volatile("fnclex");
    LoadControlWord(saved_);
  }
  Plugin plugin_;
  uint16_t saved_ = 0;
};

} // namespace

TEST_F(Fpu, LoadSetsTheHostControlWord) {
  LoadControlWord(TrappingControlWord);
  ASSERT_TRUE(plugin_.Load());
  EXPECT_EQ(StoreControlWord() & ~ReservedControlWordBit, HostControlWord & ~ReservedControlWordBit);
  EXPECT_EQ(StoreControlWord(), HostControlWord | ReservedControlWordBit)
      << "read back with the reserved bit 6 set";
}

TEST_F(Fpu, DivisionByZeroGivesInfinityWithoutFaultAfterLoad) {
  LoadControlWord(TrappingControlWord);
  ASSERT_TRUE(plugin_.Load());
  // Without the load step the division below would raise a floating-point fault.
  ASSERT_EQ(StoreControlWord() & 0x3F, 0x3F) << "every exception masked";
  asm volatile("fnclex");
  const long double quotient = X87Divide(1.0, 0.0);
  EXPECT_TRUE(std::isinf(quotient));
  EXPECT_GT(quotient, 0.0L);
  EXPECT_NE(StoreStatusWord() & 0x0004, 0) << "the zero-divide flag is raised, masked";
}

TEST_F(Fpu, ControlWordStaysAfterUnload) {
  LoadControlWord(TrappingControlWord);
  ASSERT_TRUE(plugin_.Load());
  plugin_.Unload();
  EXPECT_EQ(StoreControlWord() & ~ReservedControlWordBit, HostControlWord & ~ReservedControlWordBit)
      << "the earlier word is never restored";
}
