// Numbers from scripts to the engine's 32-bit integers and floats, clamped.
#pragma once

#include <cstdint>

// Numbers from scripts to the engine's 32-bit integers. Values beyond the
// range are clamped to it and NaN reads as 0, so no script number leads to
// undefined behaviour.

// Lua's integer conversion: to the nearest integer, halves to the even one
// (2.5 gives 2, 3.5 gives 4).
int32_t RoundLuaNumber(double value);
// Toward zero (2.9 gives 2, -2.9 gives -2).
int32_t TruncateLuaNumber(double value);
// To a 32-bit float; beyond its range clamped to the largest finite value.
float NarrowLuaNumber(double value);
