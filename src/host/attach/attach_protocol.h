// What a console attached to a node's socket says to the node: messages of a type byte, a length
// (two bytes, high first) and that many bytes. The node answers with nothing but terminal output.
//
//   S  the console's size: rows and columns, two bytes each, high first
//   K  bytes typed on the console, as its terminal sent them
//   R  the console's terminal lost what it showed: paint it whole again
//   T  the console's terminal type (its TERM), for a shell the sysop runs from it
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

enum class AttachMessage : uint8_t { size = 'S', keys = 'K', repaint = 'R', terminal_type = 'T' };

constexpr size_t kAttachMaxPayload = 1024;

// One message; keys longer than kAttachMaxPayload become several.
std::string attach_message(AttachMessage type, const std::string& payload = "");
std::string attach_size_message(int rows, int cols);

enum class AttachTake { none, message, bad };
// Takes the first whole message off the front of buffer. bad: the bytes are not this protocol's
// (an unknown type, a payload too long or a size of the wrong length).
AttachTake attach_take_message(std::string& buffer, AttachMessage& type, std::string& payload);
// The rows and columns of a size message's payload.
void attach_size_of(const std::string& payload, int& rows, int& cols);
// A terminal type a console may name: 1 to 64 letters, digits and ". _ + -", as terminal type
// names are; anything else is not passed on to a program.
bool attach_terminal_type_ok(const std::string& type);

}  // namespace host
