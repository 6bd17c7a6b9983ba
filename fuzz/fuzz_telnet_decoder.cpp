// Any bytes from a telnet caller: the decoder gives the same data and answers whether the bytes
// come at once or split where the first byte says, never more data than it was given, and never
// answers without a request (three bytes an answer, each to a request of three).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/wire/telnet_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t split = data[0] % size;
  const uint8_t* in = data + 1;
  const size_t n = size - 1;

  host::TelnetDecoder whole;
  std::string opening, whole_data, whole_replies;
  host::telnet_start(whole, opening);
  host::telnet_decode(whole, in, n, whole_data, whole_replies);

  host::TelnetDecoder parts;
  std::string parts_data, parts_replies;
  host::telnet_start(parts, opening);
  host::telnet_decode(parts, in, split, parts_data, parts_replies);
  host::telnet_decode(parts, in + split, n - split, parts_data, parts_replies);

  if (whole_data != parts_data || whole_replies != parts_replies) abort();
  if (whole_data.size() > n || whole_replies.size() > n || whole_replies.size() % 3 != 0) abort();
  return 0;
}
