// The MD5 digest from which a container password's scramble key is derived.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class wxString;

// MD5 message digest (RFC 1321). The player uses it only to derive the
// scramble key of a container password.
std::array<uint8_t, 16> MD5Digest(const void* data, size_t length);

// The digest of the text's UTF-8 bytes as 32 lower-case hexadecimal characters.
wxString MD5Hex(const wxString& text);
