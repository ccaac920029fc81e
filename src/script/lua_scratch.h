// Storage for the C++ values that a Lua C function needs across Lua calls that may raise.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

// Storage for the C++ values that a Lua C function needs across Lua calls
// that may raise (lists being read or pushed, handles, texts). A Lua error
// unwinds by longjmp past the function's own frame without running any
// destructor; values kept here are owned by the outermost engine frame
// instead: the glue's protected call releases whatever a failed call left,
// and CloseLua the rest. Scripts cannot reach it, so no script code can free
// a value while C++ code uses it. Main thread only.
//
// Use: remember LuaScratchMark() on entry, make values with NewLuaScratch,
// and ReleaseLuaScratch(mark) before returning or raising an error of one's
// own. Values made after a mark are released together, newest first.

class TLuaScratchEntry {
 public:
  virtual ~TLuaScratchEntry() = default;
};

template <class T>
class TLuaScratchValue final : public TLuaScratchEntry {
 public:
  template <class... TArgs>
  explicit TLuaScratchValue(TArgs&&... args) : value(std::forward<TArgs>(args)...) {}
  T value;
};

size_t LuaScratchMark();
// Releases every value made after mark.
void ReleaseLuaScratch(size_t mark);
// Takes ownership of entry; false when there is no memory left (the entry is
// freed then).
bool AddLuaScratch(std::unique_ptr<TLuaScratchEntry> entry) noexcept;

// A new value owned by the scratch storage; null when memory runs out, which
// the caller turns into a Lua memory error. Never throws.
template <class T, class... TArgs>
T* NewLuaScratch(TArgs&&... args) noexcept {
  TLuaScratchValue<T>* entry = nullptr;
  try {
    entry = new TLuaScratchValue<T>(std::forward<TArgs>(args)...);
  } catch (...) {
    return nullptr;
  }
  T* value = &entry->value;
  return AddLuaScratch(std::unique_ptr<TLuaScratchEntry>(entry)) ? value : nullptr;
}

struct lua_State;

// Raises Lua's memory error.
[[noreturn]] void RaiseLuaMemoryError(lua_State* L);

// NewLuaScratch for code inside Lua: raises the memory error instead of
// answering null.
template <class T, class... TArgs>
T& NewLuaScratchOrRaise(lua_State* L, TArgs&&... args) {
  T* value = NewLuaScratch<T>(std::forward<TArgs>(args)...);
  if (value == nullptr) {
    RaiseLuaMemoryError(L);
  }
  return *value;
}
