/*
 * Collects a caller's bytes into a line across calls and judges it as a name once it ends. The
 * NamePrompt carries the telnet state, the unfinished line and the failed tries from one call to
 * the next.
 */
#include "server/name_prompt.h"

#include "server/caller_name.h"
#include "server/rlogin_handshake.h"

namespace server {

std::string name_prompt_question(const NamePrompt& p) {
  return "Your name for the table (1 to " + std::to_string(p.most) + " characters): ";
}

std::string name_prompt_again(const NamePrompt& p) {
  return "A name is 1 to " + std::to_string(p.most) + " printable characters.\r\n";
}

NameAnswer name_prompt_take(NamePrompt& p, const uint8_t* in, size_t n, bool utf8,
                            std::string& name, std::string& replies) {
  std::string data;
  host::telnet_decode(p.telnet, in, n, data, replies);
  for (char ch : data) {
    if (ch == '\b' || ch == 0x7f) {
      if (!p.line.empty()) p.line.pop_back();
      continue;
    }
    if (ch != '\r' && ch != '\n') {
      // Characters past the cap are dropped, but the line still runs to its end.
      if (p.line.size() < kHandshakeMax) p.line += ch;
      continue;
    }
    if (p.line.empty()) continue;  // the LF of a CR LF, or an empty line
    name = caller_name_clean(p.line, utf8);
    p.line.clear();
    if (!name.empty() && name.size() <= p.most) return NameAnswer::named;
    // With kNameTries at 3, two bad lines give again and the third given_up.
    return ++p.tries >= kNameTries ? NameAnswer::given_up : NameAnswer::again;
  }
  return NameAnswer::waiting;
}

}  // namespace server
