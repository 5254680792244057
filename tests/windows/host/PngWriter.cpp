/*
 * Builds a whole PNG file in memory from a premultiplied, bottom-up image. EncodePng
 * unpremultiplies a copy, writes the rows top first, each behind a zero filter byte, and wraps
 * them in a zlib stream of stored blocks. PutChunk then frames the header, data and end chunks
 * with their lengths and CRCs.
 */
#include "tests/windows/host/PngWriter.h"

#include <array>
#include <cstdint>

namespace crosshost {
namespace {

// The CRC-32 that PNG chunks carry, table-driven and run from `from` to the string's end; the
// table is built on the first call.
std::uint32_t Crc32(const std::string& bytes, std::size_t from) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = from; i < bytes.size(); ++i)
    crc = table[(crc ^ static_cast<std::uint8_t>(bytes[i])) & 0xFFu] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

void PutBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFFu));
}

void PutChunk(std::string& file, const char* type, const std::string& data) {
  PutBigEndian(file, static_cast<std::uint32_t>(data.size()));
  // The CRC covers the chunk type and data but not the length, so it starts at the type's offset.
  const std::size_t typeAt = file.size();
  file.append(type, 4);
  file += data;
  PutBigEndian(file, Crc32(file, typeAt));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::string StoredZlib(const std::string& data) {
  std::string out = "\x78\x01";
  std::size_t at = 0;
  do {
    // A stored block holds at most 65535 bytes: 144 rows of 1025 bytes (147600) give blocks of
    // 65535, 65535 and 16530.
    const std::size_t length = std::min<std::size_t>(65535, data.size() - at);
    const bool last = at + length == data.size();
    // Bit 0 marks the last block. The length follows little-endian, then its ones' complement.
    out.push_back(last ? '\x01' : '\x00');
    const auto n = static_cast<std::uint16_t>(length);
    const auto notN = static_cast<std::uint16_t>(~n);
    out.push_back(static_cast<char>(n & 0xFF));
    out.push_back(static_cast<char>(n >> 8));
    out.push_back(static_cast<char>(notN & 0xFF));
    out.push_back(static_cast<char>(notN >> 8));
    out.append(data, at, length);
    at += length;
  } while (at < data.size());
  std::uint32_t a = 1, b = 0;  // Adler-32
  for (const char c : data) {
    a = (a + static_cast<std::uint8_t>(c)) % 65521u;
    b = (b + a) % 65521u;
  }
  PutBigEndian(out, (b << 16) | a);
  return out;
}

}  // namespace

std::string EncodePng(const ffglhost::Image& premultiplied) {
  ffglhost::Image straight = premultiplied;
  ffglhost::Unpremultiply(straight);
  std::string rows;
  for (int y = straight.height - 1; y >= 0; --y) {  // PNG rows run top to bottom
    rows.push_back('\0');                            // filter: none
    rows.append(reinterpret_cast<const char*>(straight.Row(y)), std::size_t(straight.width) * 4);
  }
  std::string header;
  PutBigEndian(header, static_cast<std::uint32_t>(straight.width));
  PutBigEndian(header, static_cast<std::uint32_t>(straight.height));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  std::string file = "\x89PNG\r\n\x1a\n";
  PutChunk(file, "IHDR", header);
  PutChunk(file, "IDAT", StoredZlib(rows));
  PutChunk(file, "IEND", "");
  return file;
}

}  // namespace crosshost
