#include "platform/memory.h"

namespace platform {
namespace {

// Real-mode memory: the program's buffers, placed one after another from the
// start of its data segment, as the linker laid out its globals. A buffer that
// would cross a 64 KB physical block starts at the next block instead, so
// that the DMA controller, whose address counter does not carry into the page
// register, can fetch all of it.
constexpr uint16_t kDataSegment = 0x1D2C;
constexpr uint32_t kDataStart = static_cast<uint32_t>(kDataSegment) << 4;
constexpr uint32_t kMemoryEnd = 0xA0000;  // conventional memory
constexpr uint32_t kBlockSize = 0x10000;
constexpr uint32_t kParagraph = 16;
constexpr int kMaxRegions = 16;

struct Region {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  uint32_t physical = 0;
};

Region regions[kMaxRegions];
int region_count = 0;
uint32_t next_free = kDataStart;

FarPtr FarPtrOf(uint32_t physical, size_t size) {
  // Inside the data segment its offset there; beyond it a segment of its own.
  if (physical - kDataStart + size <= kBlockSize) {
    return FarPtr{kDataSegment, static_cast<uint16_t>(physical - kDataStart)};
  }
  return FarPtr{static_cast<uint16_t>(physical >> 4), static_cast<uint16_t>(physical & 0x0F)};
}

}  // namespace

FarPtr RealModeAddress(const void* buffer, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  size_t placed_size = size > 0 ? size : 1;
  for (int i = 0; i < region_count; ++i) {
    const Region& region = regions[i];
    if (region.bytes == bytes && region.size >= placed_size) {
      return FarPtrOf(region.physical, region.size);
    }
  }
  // Too big for one block, or no room left: nothing lies at 0000:0000.
  if (placed_size > kBlockSize || region_count == kMaxRegions) return FarPtr{};
  uint32_t physical = next_free;
  uint32_t block_end = (physical & ~(kBlockSize - 1)) + kBlockSize;
  if (physical + placed_size > block_end) physical = block_end;
  if (physical + placed_size > kMemoryEnd) return FarPtr{};
  regions[region_count++] = Region{bytes, placed_size, physical};
  next_free = (physical + static_cast<uint32_t>(placed_size) + kParagraph - 1) & ~(kParagraph - 1);
  return FarPtrOf(physical, placed_size);
}

const uint8_t* PhysicalMemory(uint32_t physical_address, size_t count) {
  // The latest placement of a buffer wins, as it is the one the program uses.
  for (int i = region_count - 1; i >= 0; --i) {
    const Region& region = regions[i];
    if (physical_address >= region.physical &&
        physical_address - region.physical + count <= region.size) {
      return region.bytes + (physical_address - region.physical);
    }
  }
  return nullptr;
}

void ResetMemory() {
  for (Region& region : regions) region = Region{};
  region_count = 0;
  next_free = kDataStart;
}

}  // namespace platform
