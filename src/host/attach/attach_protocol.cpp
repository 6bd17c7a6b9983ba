#include "host/attach/attach_protocol.h"

namespace host {
namespace {

void put16(std::string& out, int value) {
  out += static_cast<char>(value >> 8 & 0xFF);
  out += static_cast<char>(value & 0xFF);
}

int get16(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s[at]) << 8 | static_cast<uint8_t>(s[at + 1]);
}

}  // namespace

std::string attach_message(AttachMessage type, const std::string& payload) {
  std::string out;
  size_t at = 0;
  do {
    size_t n = payload.size() - at < kAttachMaxPayload ? payload.size() - at : kAttachMaxPayload;
    out += static_cast<char>(type);
    put16(out, static_cast<int>(n));
    out.append(payload, at, n);
    at += n;
  } while (at < payload.size());
  return out;
}

std::string attach_size_message(int rows, int cols) {
  std::string payload;
  put16(payload, rows);
  put16(payload, cols);
  return attach_message(AttachMessage::size, payload);
}

AttachTake attach_take_message(std::string& buffer, AttachMessage& type, std::string& payload) {
  if (buffer.empty()) return AttachTake::none;
  auto t = static_cast<AttachMessage>(buffer[0]);
  if (t != AttachMessage::size && t != AttachMessage::keys && t != AttachMessage::repaint &&
      t != AttachMessage::terminal_type)
    return AttachTake::bad;
  if (buffer.size() < 3) return AttachTake::none;
  size_t n = static_cast<size_t>(get16(buffer, 1));
  if (n > kAttachMaxPayload || (t == AttachMessage::size && n != 4)) return AttachTake::bad;
  if (buffer.size() < 3 + n) return AttachTake::none;
  type = t;
  payload = buffer.substr(3, n);
  buffer.erase(0, 3 + n);
  return AttachTake::message;
}

void attach_size_of(const std::string& payload, int& rows, int& cols) {
  rows = get16(payload, 0);
  cols = get16(payload, 2);
}

bool attach_terminal_type_ok(const std::string& type) {
  if (type.empty() || type.size() > 64) return false;
  for (char ch : type) {
    bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
              ch == '.' || ch == '_' || ch == '+' || ch == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace host
