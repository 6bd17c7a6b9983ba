// The telnet listener's question to a caller who comes without a board: a name for the table,
// 1 to 20 printable characters (fewer when no more fit beside the tag the name is given), typed in
// the client's own line mode (it echoes and edits) and ended with the Return key. The telnet stream
// is decoded as the door's own line does, and the answers it owes go back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/wire/telnet_codec.h"

namespace server {

constexpr size_t kNameMax = 20;
constexpr int kNameTries = 3;

struct NamePrompt {
  host::TelnetDecoder telnet;
  std::string line;  // typed so far
  int tries = 0;
  size_t most = kNameMax;  // the most characters a name may have
};

// "Your name for the table (1 to 20 characters): ", with the prompt's most.
std::string name_prompt_question(const NamePrompt& p);
// Said before the question is asked again.
std::string name_prompt_again(const NamePrompt& p);

enum class NameAnswer { waiting, named, again, given_up };

// The caller's bytes. Named: the name, cleaned (as UTF-8 when utf8). Again: the line held no name
// of 1 to `most` characters, ask again. Given up: the third line was no name either. What follows a
// line's end in the same bytes is dropped: the caller is asked again, or the door takes over.
NameAnswer name_prompt_take(NamePrompt& p, const uint8_t* in, size_t n, bool utf8,
                            std::string& name, std::string& replies);

}  // namespace server
