// JsonAllocator.h - the allocator for every RapidJSON parser, document and writer of the project.
#ifndef VELDAMO_REFHOST_JSONALLOCATOR_H
#define VELDAMO_REFHOST_JSONALLOCATOR_H

#include <cstddef>
#include <cstdlib>
#include <new>

namespace refhost {

// RapidJSON's own allocator, except that a request the system cannot meet throws std::bad_alloc, where
// RapidJSON would go on writing through a null block.
class JsonAllocator {
public:
  static const bool kNeedFree = true;
  void* Malloc(size_t size) { return size == 0 ? nullptr : Checked(std::malloc(size)); }
  void* Realloc(void* original, size_t, size_t newSize) {
    if (newSize == 0) {
      std::free(original);
      return nullptr;
    }
    return Checked(std::realloc(original, newSize));
  }
  static void Free(void* block) { std::free(block); }

private:
  static void* Checked(void* block) {
    if (block == nullptr)
      throw std::bad_alloc();
    return block;
  }
};

} // namespace refhost

#endif
