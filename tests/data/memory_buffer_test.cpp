/*
 * Checks the byte buffers and the MD5, compression and scrambling built on them. Most tests
 * compare both contents and capacity, and some compare the block's address, because callers can
 * notice whether a call reuses memory or moves it. Compression and scrambling work in place: a
 * buffer is filled, transformed, and turned back with the same raw size or password. Failure cases
 * also check what the buffer holds afterwards and how many messages were logged.
 */
#include "data/memory_buffer.h"

#include "data/md5.h"
#include "support/log_capture.h"

#include <cstring>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>
#include <wx/string.h>

namespace {
std::vector<uint8_t> Bytes(const TMemoryBuffer& b) {
  return std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetLength());
}

// The shifted part keeps the bytes from repeating every 256: index 0 gives 0, but index 256 gives
// 1. A block copied to the wrong multiple of 256 would otherwise go unnoticed.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t((i * 7) ^ (i >> 8));
  return v;
}
}  // namespace

TEST(MD5, MatchesTheReferenceSuite) {
  struct Case {
    const char* text;
    const char* digest;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MD5Hex(c.text), c.digest) << c.text;
  }
  // Non-ASCII text is hashed as UTF-8: "ä" is C3 A4.
  const uint8_t utf8[] = {0xC3, 0xA4};
  auto digest = MD5Digest(utf8, 2);
  wxString hex;
  // Two digits with a leading zero, in lower case, as MD5Hex writes them; a byte of 5 must become
  // "05".
  for (uint8_t b : digest) hex += wxString::Format("%02x", b);
  EXPECT_EQ(MD5Hex(wxString::FromUTF8("\xC3\xA4")), hex);
}

TEST(MemoryBuffer, GrowsFourMiBPastTheBytesInUse) {
  TMemoryBuffer one;
  one.AppendByte(0x42);
  EXPECT_EQ(one.GetCapacity(), TMemoryBuffer::kGrowthStep);
  EXPECT_EQ(one.GetLength(), 1u);

  // More than one growth step of 4 MiB, so a single append has to grow by what it needs and not
  // just by the step.
  const std::vector<uint8_t> big = Pattern(5 * 1024 * 1024);
  TMemoryBuffer b;
  b.Append(big.data(), uint32_t(big.size()));
  EXPECT_GE(b.GetCapacity(), big.size());
  EXPECT_EQ(Bytes(b), big);

  // Appending past the capacity keeps the bytes already there.
  b.Append(big.data(), uint32_t(big.size()));
  // Stops the test if the length is wrong, since the comparisons below would then read past the
  // bytes in use.
  ASSERT_EQ(b.GetLength(), 2 * big.size());
  EXPECT_EQ(std::memcmp(b.GetData() + big.size(), big.data(), big.size()), 0);
  EXPECT_EQ(std::memcmp(b.GetData(), big.data(), big.size()), 0);
}

TEST(MemoryBuffer, AppendsIntegersBigEndianAndTextAsUTF8) {
  TMemoryBuffer b;
  b.AppendUInt32BE(1);
  // The operand's type sets the width: four bytes, one byte, then UTF-8 text with neither a length
  // nor a terminating zero. That makes 4 + 4 + 1 + 3 = 12 bytes.
  b << uint32_t(0xA1B2C3D4) << uint8_t(7) << wxString::FromUTF8("\xC3\xA4x");
  EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{0, 0, 0, 1, 0xA1, 0xB2, 0xC3, 0xD4, 7, 0xC3, 0xA4, 'x'}));
}

TEST(MemoryBuffer, AllocateResetAndClearReuseTheBlock) {
  TMemoryBuffer b;
  // Reset reserves exactly what is asked for, unlike an append, which takes a whole growth step.
  b.Reset(100);
  EXPECT_EQ(b.GetCapacity(), 100u);
  b.Append("abc", 3);
  uint8_t* block = b.GetData();
  b.Allocate(50);  // large enough: nothing changes
  EXPECT_EQ(b.GetData(), block);
  EXPECT_EQ(b.GetLength(), 3u);
  // A smaller Reset drops the contents but keeps the block and its capacity of 100.
  b.Reset(80);
  EXPECT_EQ(b.GetData(), block);
  EXPECT_EQ(b.GetLength(), 0u);
  b.Append("abc", 3);
  b.Clear();
  EXPECT_EQ(b.GetLength(), 0u);
  EXPECT_EQ(b.GetCapacity(), 100u);
  // The buffer was cleared just before, so the length of 0 does not tell whether growing keeps
  // contents.
  b.Allocate(200);
  EXPECT_EQ(b.GetCapacity(), 200u);
  EXPECT_EQ(b.GetLength(), 0u);
}

TEST(MemoryBuffer, CompressAndDeompressRoundTrip) {
  for (size_t size : {size_t(0), size_t(1), size_t(1000), size_t(3 * 1024 * 1024)}) {
    const std::vector<uint8_t> data = Pattern(size);
    TMemoryBuffer b;
    b.Append(data.data(), uint32_t(data.size()));
    ASSERT_TRUE(b.Compress()) << size;
    if (size == 0) {
      // Even an empty input becomes a non-empty zlib stream, so the block cannot have size 0.
      EXPECT_EQ(b.GetCapacity(), 12u);
    }
    // The raw size comes from the caller, who has to remember it from before Compress.
    ASSERT_TRUE(b.Deompress(uint32_t(size))) << size;
    EXPECT_EQ(Bytes(b), data) << size;
  }
}

TEST(MemoryBuffer, DeompressIntoTooSmallABlockKeepsTheCompressedBytes) {
  const std::vector<uint8_t> data = Pattern(1000);
  TMemoryBuffer b;
  b.Append(data.data(), uint32_t(data.size()));
  ASSERT_TRUE(b.Compress());
  const std::vector<uint8_t> compressed = Bytes(b);

  TLogCapture log;
  // One byte less than the 1000 needed. The result must be unpacked into a separate block and
  // swapped in on success, or the compressed bytes would be lost here.
  EXPECT_FALSE(b.Deompress(999));
  EXPECT_EQ(Bytes(b), compressed);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(log.Errors()[0],
            wxString::Format("TMemoryBuffer::Deompress failed (srclen: %d, destlen: %d)", int(compressed.size()), 999)
                .ToStdString());

  // Emptied so that the count below covers the second failure alone.
  log.Clear();
  TMemoryBuffer garbage;
  garbage.Append("not zlib", 8);
  EXPECT_FALSE(garbage.Deompress(100));
  EXPECT_EQ(Bytes(garbage), (std::vector<uint8_t>{'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'}));
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(MemoryBuffer, ScrambleKeyRestartsAtEachCall) {
  const std::vector<uint8_t> data = Pattern(40);
  const wxString password = "secret";
  // The key is the hexadecimal text of the digest, not its raw bytes. Of the 32 characters the
  // loop below uses the first 16, as i % 16 shows.
  wxScopedCharBuffer key = MD5Hex(password).ToAscii();

  TMemoryBuffer b;
  b.Append(data.data(), uint32_t(data.size()));
  ASSERT_TRUE(b.Encrypt(password));
  for (size_t i = 0; i < data.size(); ++i) {
    ASSERT_EQ(b.GetData()[i], uint8_t(data[i] ^ uint8_t(key.data()[i % 16]))) << i;
  }
  // Bytes 0 and 16 share key character 0.
  EXPECT_EQ(b.GetData()[0] ^ data[0], b.GetData()[16] ^ data[16]);
  ASSERT_TRUE(b.Decrypt(password));
  EXPECT_EQ(Bytes(b), data);

  // A split at 16 equals one call; a split elsewhere does not.
  std::vector<uint8_t> whole = data, split16 = data, split10 = data;
  ScrambleData(whole.data(), whole.size(), password);
  ScrambleData(split16.data(), 16, password);
  ScrambleData(split16.data() + 16, split16.size() - 16, password);
  // The second part starts again at key character 0, while the whole run uses character 10 for
  // byte 10. Code that scrambles in blocks must therefore cut at multiples of 16.
  ScrambleData(split10.data(), 10, password);
  ScrambleData(split10.data() + 10, split10.size() - 10, password);
  EXPECT_EQ(split16, whole);
  EXPECT_NE(split10, whole);

  // An empty password changes nothing.
  TMemoryBuffer plain;
  plain.Append(data.data(), uint32_t(data.size()));
  plain.Encrypt(wxString());
  EXPECT_EQ(Bytes(plain), data);
}

TEST(MemoryFile, SizeLimitAndReuse) {
  TMemoryFile f;
  // The limit itself is still allowed.
  EXPECT_TRUE(f.Allocate(TMemoryFile::kMaxSize));
  EXPECT_EQ(f.GetLength(), TMemoryFile::kMaxSize);
  uint8_t* block = f.GetBuffer();
  EXPECT_TRUE(f.Allocate(10));  // a large enough block stays
  EXPECT_EQ(f.GetBuffer(), block);
  // The length is that of the block and not of the last request, so it stays at the maximum after
  // asking for 10.
  EXPECT_EQ(f.GetLength(), TMemoryFile::kMaxSize);

  // A refused size also gives up the block held so far; GetBuffer then logs an error and returns
  // null.
  EXPECT_FALSE(f.Allocate(0xF00000));
  EXPECT_EQ(f.GetLength(), 0u);

  TLogCapture log;
  EXPECT_EQ(f.GetBuffer(), nullptr);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"Accessing buffer of memory file but buffer does not exist"});
}
