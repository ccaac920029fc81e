#include "support/allocation_watch.h"

#include <atomic>

// Part of the sanitizer runtimes' common interface; weak, so that a build
// without sanitizers links and sees a null address.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*)) __attribute__((weak));

namespace {

std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largest{0};

void OnMalloc(const volatile void*, size_t size) {
  if (!g_watching.load(std::memory_order_relaxed)) {
    return;
  }
  size_t seen = g_largest.load(std::memory_order_relaxed);
  while (size > seen && !g_largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
}

void OnFree(const volatile void*) {}

// The runtime has a few hook slots and no way to remove a hook: one is
// installed for the whole process, on first use.
bool InstallHooks() {
  static const bool installed = [] {
    return __sanitizer_install_malloc_and_free_hooks != nullptr &&
           __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  }();
  return installed;
}

}  // namespace

TAllocationWatch::TAllocationWatch() {
  InstallHooks();
  g_largest = 0;
  g_watching = true;
}

TAllocationWatch::~TAllocationWatch() { g_watching = false; }

bool TAllocationWatch::IsAvailable() { return InstallHooks(); }

size_t TAllocationWatch::GetLargest() const { return g_largest.load(); }
