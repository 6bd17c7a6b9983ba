// Any bytes from a UTF-8 caller: the decoder gives the same code page 437 whether the bytes come
// at once or split where the first byte says, and never more bytes than it was given; and any
// code page 437 the door sends comes back unchanged from its UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/utf8_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t split = data[0] % size;
  const uint8_t* in = data + 1;
  const size_t n = size - 1;

  text::Utf8Decoder whole;
  std::string whole_out;
  text::utf8_decode(whole, in, n, whole_out);

  text::Utf8Decoder parts;
  std::string parts_out;
  text::utf8_decode(parts, in, split, parts_out);
  text::utf8_decode(parts, in + split, n - split, parts_out);

  if (whole_out != parts_out || whole_out.size() > n) abort();

  std::string spelled, back;
  text::utf8_encode(in, n, spelled);
  text::Utf8Decoder again;
  text::utf8_decode(again, reinterpret_cast<const uint8_t*>(spelled.data()), spelled.size(), back);
  if (back != std::string(reinterpret_cast<const char*>(in), n)) abort();
  return 0;
}
