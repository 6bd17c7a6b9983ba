// Telnet on a wire, as much of it as a door needs. The door offers to echo and to suppress
// go-ahead and asks for binary both ways, so that a plain telnet client goes to character mode
// at once; it takes the caller's offer to suppress go-ahead too, and refuses every other option.
// IAC IAC is one 255 both ways; CR NUL and CR LF from the caller are one CR; a BREAK is counted;
// subnegotiations and other commands are skipped.
//
// The decoder is a small table of states; an answer goes out only when an option really
// changes, so two ends that both answer every request cannot talk each other into a loop.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

constexpr uint8_t kTelnetIac = 255;
constexpr uint8_t kTelnetDont = 254;
constexpr uint8_t kTelnetDo = 253;
constexpr uint8_t kTelnetWont = 252;
constexpr uint8_t kTelnetWill = 251;
constexpr uint8_t kTelnetSb = 250;
constexpr uint8_t kTelnetSe = 240;
constexpr uint8_t kTelnetBreak = 243;
constexpr uint8_t kTelnetBinary = 0;
constexpr uint8_t kTelnetEcho = 1;
constexpr uint8_t kTelnetSga = 3;

enum class TelnetState : uint8_t { data, after_cr, command, option, sub, sub_iac };
enum class TelnetOption : uint8_t { off, on, asked };

struct TelnetDecoder {
  TelnetState state = TelnetState::data;
  uint8_t verb = 0;  // WILL, WONT, DO or DONT, waiting for its option
  // Binary, echo and suppress go-ahead: on the door's side and on the caller's.
  TelnetOption us[3] = {};
  TelnetOption him[3] = {};
  unsigned breaks = 0;  // BREAKs from the caller, for the wire to take
};

// The door's opening requests.
void telnet_start(TelnetDecoder& d, std::string& replies);
// Bytes from the caller: their data is appended to data, the answers owed to replies.
void telnet_decode(TelnetDecoder& d, const uint8_t* in, size_t n, std::string& data,
                   std::string& replies);
// The door's bytes as telnet data.
void telnet_encode(const uint8_t* in, size_t n, std::string& out);

}  // namespace host
