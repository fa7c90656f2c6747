// The host's allocator: every block counted, failures on request, unknown and double frees recorded.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "refhost/HostState.h"

using namespace refhost;

namespace {

// New blocks are filled with this byte, so that a caller relying on zeroed memory shows up.
constexpr unsigned char FreshBlockFill = 0xA5;

std::string BlockName(const void* block) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", block);
  return text;
}

// Request numbers start at 1, so 0 turns the failures off. With 3 set, request 3 alone fails, or
// 3, 4, 5 and so on when the later ones fail too.
bool AllocationFails(const HostState& host, uint64_t number) {
  if (host.failAllocationFrom == 0) {
    return false;
  }
  return number == host.failAllocationFrom ||
         (host.failAllAllocationsAfter && number > host.failAllocationFrom);
}

} // namespace

extern "C" {

void* TSXAPI tsxMalloc(int32_t bytes) {
  LogCall("tsxMalloc", 0, bytes);
  HostState& host = Host();
  AllocationStats& stats = host.allocationStats;
  const uint64_t number = ++stats.allocations;
  if (bytes < 0) {
    RecordFault("tsxMalloc", [&] { return "negative size " + std::to_string(bytes); });
    ++stats.failedAllocations;
    return nullptr;
  }
  if (AllocationFails(host, number)) {
    ++stats.failedAllocations;
    return nullptr;
  }
  const auto size = static_cast<size_t>(bytes);
  void* block = Spares.on ? Spares.Take(size) : nullptr;
  if (block == nullptr) {
    block = std::malloc(std::max<size_t>(size, 1));
  }
  if (block == nullptr) {
    ++stats.failedAllocations;
    return nullptr;
  }
  // The block is counted before it is given out; without memory for its entry it goes back, and the
  // caller gets 0 as for any allocation that fails.
  try {
    host.blocks.emplace(block, size);
  } catch (const std::bad_alloc&) {
    std::free(block);
    ++stats.failedAllocations;
    return nullptr;
  }
  std::memset(block, FreshBlockFill, size);
  host.freedBlocks.erase(block);
  ++stats.outstandingBlocks;
  stats.outstandingBytes += size;
  stats.peakBytes = std::max(stats.peakBytes, stats.outstandingBytes);
  return block;
}

void TSXAPI tsxFree(void* block) {
  HostState& host = Host();
  const auto found = block ? host.blocks.find(block) : host.blocks.end();
  // The size logged tells which kind of block went back when; 0 for a block the host does not hold.
  LogCall("tsxFree", 0, found != host.blocks.end() ? static_cast<int32_t>(found->second) : 0);
  if (block == nullptr) {
    RecordFault("tsxFree", "null block");
    return;
  }
  if (found == host.blocks.end()) {
    RecordFault("tsxFree", [&] {
      return host.freedBlocks.contains(block) ? "block " + BlockName(block) + " freed twice"
                                              : "unknown block " + BlockName(block);
    });
    return;
  }
  AllocationStats& stats = host.allocationStats;
  --stats.outstandingBlocks;
  stats.outstandingBytes -= found->second;
  const size_t size = found->second;
  host.blocks.erase(found);
  try {
    host.freedBlocks.insert(block);
  } catch (const std::bad_alloc&) {
    // Without memory to remember it, a second free of this block reads as an unknown block.
  }
  if (!Spares.on || !Spares.Keep(block, size)) {
    std::free(block);
  }
}

} // extern "C"

namespace refhost {

namespace {

constexpr size_t SpareBytesKept = size_t{64} << 20;

} // namespace

// Only a block of exactly this size is reused, the one kept last first; a null result sends
// tsxMalloc to the system.
void* SpareBlocks::Take(size_t size) {
  const auto found = bySize_.find(size);
  if (found == bySize_.end() || found->second.empty()) {
    return nullptr;
  }
  void* block = found->second.back();
  found->second.pop_back();
  bytes_ -= size;
  return block;
}

// On false the caller still owns the block and must free it. The total grows only after the push
// has succeeded, so a failed push leaves it right.
bool SpareBlocks::Keep(void* block, size_t size) {
  if (bytes_ + size > SpareBytesKept) {
    return false;
  }
  try {
    bySize_[size].push_back(block);
  } catch (const std::bad_alloc&) {
    return false; // the block goes back to the system instead
  }
  bytes_ += size;
  return true;
}

void SpareBlocks::Clear() {
  for (auto& [size, blocks] : bySize_) {
    for (void* block : blocks) {
      std::free(block);
    }
  }
  bySize_.clear();
  bytes_ = 0;
}

void SetBlockRecycling(bool on) {
  Spares.on = on;
  if (!on) {
    Spares.Clear();
  }
}

// Blocks kept as spares are not touched. With the freed addresses forgotten, a late tsxFree of an
// old block is recorded as unknown, not as freed twice.
void ReleaseAllBlocks() {
  HostState& host = Host();
  for (const auto& [block, size] : host.blocks) {
    std::free(block);
  }
  host.blocks.clear();
  host.freedBlocks.clear();
  host.allocationStats.outstandingBlocks = 0;
  host.allocationStats.outstandingBytes = 0;
}

// The number counts from the last ResetCounters, not from this call: after 10 requests, the next
// one is 11.
void FailAllocation(uint64_t nth, bool andAllAfter) {
  HostState& host = Host();
  host.failAllocationFrom = nth;
  host.failAllAllocationsAfter = andAllAfter;
}

AllocationStats Allocations() {
  return Host().allocationStats;
}

// Blocks still held stay counted, so the peak restarts from their bytes, not from 0. A failure set
// by FailAllocation stays and applies to the new numbering.
void ResetCounters() {
  AllocationStats& stats = Host().allocationStats;
  stats.allocations = 0;
  stats.failedAllocations = 0;
  stats.peakBytes = stats.outstandingBytes;
}

} // namespace refhost
