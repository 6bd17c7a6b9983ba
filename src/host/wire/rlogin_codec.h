// The caller's side of an rlogin line after its handshake (RFC 1282): the client's bytes pass
// as they are, except its window-size message, FF FF 's' 's' and four 16-bit sizes, which is
// taken out whole; the door has no use for the size. A client in rlogin's cooked mode (the only
// mode a door's line is in: nothing ever tells the client to go raw) sends two FF bytes followed
// by "ss" only as that message, so FF bytes followed by anything else are the caller's data. Until
// the next byte tells, an FF (or the start of the marker) is held back.
//
// The decoder is a small table of states, so that a message split across reads is still one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

constexpr uint8_t kRloginMarker = 0xFF;  // twice, then 's' twice
constexpr uint8_t kRloginWindow = 's';
constexpr int kRloginSizeBytes = 8;  // rows, columns, x and y pixels

enum class RloginState : uint8_t { data, marker, markers, window, size };

struct RloginDecoder {
  RloginState state = RloginState::data;
  int size_left = 0;  // bytes of the size still to come
};

// Bytes from the caller: their data is appended to data.
void rlogin_decode(RloginDecoder& d, const uint8_t* in, size_t n, std::string& data);

}  // namespace host
