// The program's operator new: blocks of half a megabyte and more (the
// window's two pixel planes) come from os::allocateLarge, in huge pages
// where the system has them. A headless run draws its planes at start-up
// (the sprites are captured from them), and faulting them in page by page
// would be about a third of its start-up. The sanitizer builds keep their
// own operator new.
#include <cstdlib>
#include <new>

#include "console/os.h"

#if defined(__SANITIZE_ADDRESS__)
#define NORZA_OWN_NEW 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NORZA_OWN_NEW 0
#endif
#endif
#ifndef NORZA_OWN_NEW
#define NORZA_OWN_NEW 1
#endif

#if NORZA_OWN_NEW

namespace {

constexpr std::size_t kLargeBlock = std::size_t{1} << 19;

}  // namespace

void* operator new(std::size_t bytes) {
  void* block = bytes >= kLargeBlock ? console::os::allocateLarge(bytes) : std::malloc(bytes ? bytes : 1);
  if (!block) throw std::bad_alloc();
  return block;
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

#endif
