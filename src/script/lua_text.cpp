// UTF-8 decoding and encoding of texts between the engine and Lua.
#include "script/lua_text.h"

#include <cstdint>
#include <iterator>

#include <lua.hpp>

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

bool IsContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes one sequence at bytes[i]; on an invalid one consumes a single byte
// and gives U+FFFD. Overlong forms, surrogates and values above U+10FFFF are
// invalid.
char32_t DecodeUtf8(const unsigned char* bytes, size_t length, size_t& i) {
  const unsigned char lead = bytes[i];
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  size_t count = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    count = 1;
    value = lead & 0x1F;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    count = 2;
    value = lead & 0x0F;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    count = 3;
    value = lead & 0x07;
    minimum = 0x10000;
  } else {
    ++i;
    return kReplacementCharacter;
  }
  if (length - i <= count) {
    ++i;
    return kReplacementCharacter;
  }
  for (size_t k = 1; k <= count; ++k) {
    if (!IsContinuationByte(bytes[i + k])) {
      ++i;
      return kReplacementCharacter;
    }
    value = (value << 6) | (bytes[i + k] & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++i;
    return kReplacementCharacter;
  }
  i += count + 1;
  return value;
}

// The UTF-8 form of one code point into out; its length.
size_t EncodeUtf8(char32_t c, char out[4]) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    c = kReplacementCharacter;
  }
  if (c < 0x80) {
    out[0] = char(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = char(0xC0 | (c >> 6));
    out[1] = char(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = char(0xE0 | (c >> 12));
    out[1] = char(0x80 | ((c >> 6) & 0x3F));
    out[2] = char(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = char(0xF0 | (c >> 18));
  out[1] = char(0x80 | ((c >> 12) & 0x3F));
  out[2] = char(0x80 | ((c >> 6) & 0x3F));
  out[3] = char(0x80 | (c & 0x3F));
  return 4;
}

}  // namespace

wxString Utf8ToString(const char* bytes, size_t length) {
  // Decoded through a small buffer straight into the text: one allocation.
  wxString out;
  out.reserve(length);
  wchar_t chunk[64];
  size_t used = 0;
  const auto* in = reinterpret_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < length;) {
    chunk[used++] = wchar_t(DecodeUtf8(in, length, i));
    if (used == std::size(chunk)) {
      out.append(chunk, used);
      used = 0;
    }
  }
  out.append(chunk, used);
  return out;
}

std::string StringToUtf8(const wxString& text) {
  std::string out;
  out.reserve(text.length());
  char bytes[4];
  for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
    out.append(bytes, EncodeUtf8(char32_t(wxUint32((*it).GetValue())), bytes));
  }
  return out;
}

wxString SystemCodePageToString(const char* bytes, size_t length) { return Utf8ToString(bytes, length); }

std::string StringToSystemCodePage(const wxString& text) { return StringToUtf8(text); }

void PushLuaString(lua_State* L, const wxString& text) {
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  char bytes[4];
  // The length is read at every step: a collector run inside the buffer's
  // allocations may run script code that changes the text.
  for (size_t i = 0; i < text.length(); ++i) {
    luaL_addlstring(&buffer, bytes, EncodeUtf8(char32_t(wxUint32(text[i].GetValue())), bytes));
  }
  luaL_pushresult(&buffer);
}
