#include "host/attach/shell_transcript.h"

namespace host {

void transcript_add(ShellTranscript& t, const char* data, size_t n) {
  t.bytes.append(data, n);
  if (t.bytes.size() <= kShellTranscriptCap) return;
  size_t from = t.bytes.size() - kShellTranscriptCap;
  size_t line = t.bytes.find('\n', from);
  t.bytes.erase(0, line == std::string::npos ? from : line + 1);
}

std::string transcript_replay(const ShellTranscript& t) {
  return "\x1b[H\x1b[2J" + t.bytes;
}

}  // namespace host
