#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

// Bytes of test files and an independent decoder of container entries, so
// tests check what was stored without trusting the code that stored it.

using TBytes = std::vector<uint8_t>;

TBytes ReadFileBytes(const std::string& path);
// Appends v as four bytes, most significant first.
void PutBE(TBytes& bytes, uint32_t v);
void WriteFileBytes(const std::string& path, const TBytes& bytes);
// n bytes of a repeatable mix of text-like runs and noise.
TBytes MakeBytes(size_t n, uint32_t seed);
// A minimal PNG head: signature, then an IHDR chunk with the given size,
// followed by filler up to n bytes (at least 33).
TBytes MakePNGBytes(uint32_t width, uint32_t height, size_t n);
// The first n characters of the scramble key of a password.
std::string ScrambleKey(const wxString& password, size_t n = 16);

// One directory record of a container: offset, stored size, original size, flags.
using TContainerRecord = std::array<uint32_t, 4>;
// Container bytes laid out by hand, so that readers meet damaged directories
// and entries: magic, count, the directory block of the records closed by
// end (scrambled with the password), then the data.
TBytes MakeContainerBytes(uint32_t count, const std::vector<TContainerRecord>& records, const wxString& password,
                          const TBytes& data = {}, const std::string& end = "END");

// Undoes what the entry flags did to stored bytes: chunked or whole zlib,
// scrambling with the password, the scrambled start, the PNG size bytes (keyed
// with pngName). False when the bytes are not what the flags say. Each chunk's
// raw size is added to chunkRawSizes when it is given.
bool DecodeEntry(const TBytes& stored, uint32_t flags, const wxString& password, uint32_t originalSize,
                 const wxString& pngName, TBytes& out, std::vector<uint32_t>* chunkRawSizes = nullptr);
