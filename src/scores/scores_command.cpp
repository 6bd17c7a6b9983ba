#include "scores/scores_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "game/score_formats.h"
#include "host/report/stderr_report.h"
#include "host/report/stdout_print.h"
#include "text/utf8_codec.h"

namespace {

constexpr char kDefaultFormat[] = "utf8";

struct FormatName {
  const char* name;
  ScoreFormat format;
  bool utf8;  // the code page 437 text turned into UTF-8
};

constexpr FormatName kFormats[] = {
    {"ans", ScoreFormat::ans, false},   {"asc", ScoreFormat::asc, false},
    {"utf8", ScoreFormat::ans, true},   {"pcb", ScoreFormat::pcb, false},
    {"wwiv", ScoreFormat::wwiv, false}, {"pipe", ScoreFormat::pipe, false},
    {"json", ScoreFormat::json, true},
};

const FormatName* format_named(const std::string& name) {
  for (const FormatName& f : kFormats)
    if (name == f.name) return &f;
  return nullptr;
}

// The table file into table; false with the reason when it cannot be read whole. One that is not
// there leaves the empty table.
bool read_table(const std::string& path, ScoreTable& table, std::string& error) {
  const std::string named = "cannot read the score table " + path + ": ";
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    error = named + std::strerror(errno);
    return false;
  }
  struct stat st {};
  const bool known = fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    error = named + (!known                ? std::strerror(errno)
                     : S_ISDIR(st.st_mode) ? std::strerror(EISDIR)
                                           : "not a file");
    close(fd);
    return false;
  }
  uint8_t bytes[kScoreFileBytes + 1];
  size_t n = 0;
  while (n < sizeof bytes) {
    ssize_t got = read(fd, bytes + n, sizeof bytes - n);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = named + std::strerror(errno);
      close(fd);
      return false;
    }
    if (got == 0) break;
    n += static_cast<size_t>(got);
  }
  close(fd);
  if (n != kScoreFileBytes) {
    const std::string size = std::to_string(kScoreFileBytes);
    error = named + (n < kScoreFileBytes ? "cut short at " + std::to_string(n) + " bytes of " + size
                                         : "longer than the " + size + " bytes of a score table");
    return false;
  }
  score_table_from_bytes(table, bytes, n);
  return true;
}

int refuse(const std::string& text) {
  host::report_to_stderr(text.c_str());
  return 1;
}

}  // namespace

bool scores_text(const ScoreTable& table, const std::string& format, std::string& text) {
  const FormatName* f = format_named(format);
  if (!f) return false;
  text = score_text(table, f->format);
  if (f->utf8) {
    std::string utf8;
    text::utf8_encode(reinterpret_cast<const uint8_t*>(text.data()), text.size(), utf8);
    text = utf8;
  }
  return true;
}

std::string scores_format_names() {
  std::string names;
  for (const FormatName& f : kFormats) names += std::string(names.empty() ? "" : ", ") + f.name;
  return names;
}

int scores_main(int argc, char** argv) {
  if (argc > 2) return refuse("too many arguments: zidivozo --scores [FORMAT] [TABLE]");
  std::string format = kDefaultFormat;
  std::string path = kScoreFile;
  if (argc == 2 && !format_named(argv[0]))
    return refuse(std::string("no such --scores format: ") + argv[0] + " (" +
                  scores_format_names() + ")");
  if (argc >= 1 && format_named(argv[0])) format = argv[0];
  if (argc == 2 || (argc == 1 && !format_named(argv[0]))) path = argv[argc - 1];

  ScoreTable table;
  std::string error;
  if (!read_table(path, table, error)) return refuse(error);
  std::string text;
  scores_text(table, format, text);
  return host::print_to_stdout(text);
}
