// SkinStateObject.cpp - a command's state made and given back by a program that holds states of its own.
#include "skin/SkinState.h"

namespace skin {

void SkinStateDeleter::operator()(SkinState* state) const noexcept {
  delete state;
}

SkinStatePtr MakeSkinState() {
  return SkinStatePtr(new SkinState());
}

} // namespace skin
