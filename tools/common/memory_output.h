#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct AVFormatContext;

// Muxes a file in memory for the encoder helpers: write gets a container of
// the named muxer whose output (seekable) goes into a vector, and writes the
// header, the packets and the trailer. The file's bytes when write answers
// true; empty when it fails or the muxer is unknown.
std::vector<uint8_t> MuxToMemory(const char* muxer, const std::function<bool(AVFormatContext*)>& write);
