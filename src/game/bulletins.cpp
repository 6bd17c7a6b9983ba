#include "game/bulletins.h"

#include <string>

#include "game/exit_cause.h"
#include "game/score_formats.h"
#include "pc/dos.h"
#include "setting/score_files.h"

namespace {

struct Bulletin {
  const char* name;
  ScoreFormat format;
};

constexpr Bulletin kBulletins[] = {{kBulletinAnsi, ScoreFormat::ans},
                                   {kBulletinPlain, ScoreFormat::asc}};

// The folder the bulletins go to; false when they are turned off.
bool bulletin_folder(const char* table_file, std::string& folder) {
  if (pc::dos_getenv("ZIDIVOZO_BULLETINS", folder)) return !folder.empty();
  std::string table;
  if (pc::dos_true_name(table_file, table) != pc::kDosOk) table = table_file;
  const size_t slash = table.rfind('/');
  folder = slash == std::string::npos ? "." : table.substr(0, slash + 1);
  return true;
}

// A folder as the sysop finds it from anywhere: from the root, without a slash at its end.
std::string sysop_folder(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder[0] == '/') return folder;
  const std::string here = pc::dos_current_directory();
  if (folder == ".") return here;
  return here + "/" + (folder.rfind("./", 0) == 0 ? folder.substr(2) : folder);
}

std::string path_of(const std::string& folder, const Bulletin& b) {
  return folder + (folder.back() == '/' ? "" : "/") + b.name;
}

void write_bulletin(const std::string& folder, const Bulletin& b, const ScoreTable& table) {
  const std::string text = score_text(table, b.format);
  if (pc::dos_replace_file(path_of(folder, b).c_str(), text.data(),
                           static_cast<uint16_t>(text.size())) != pc::kDosOk) {
    note_failure_passed(std::string("cannot write the bulletin ") + b.name + " in " +
                        sysop_folder(folder) + ": " + pc::dos_last_error_text());
  }
}

bool missing(const std::string& folder, const Bulletin& b) {
  uint8_t attributes = 0;
  int rc = pc::dos_get_attributes(path_of(folder, b).c_str(), attributes);
  return rc == pc::kDosFileNotFound || rc == pc::kDosPathNotFound;
}

}  // namespace

void bulletins_write(const ScoreTable& table, const char* table_file) {
  std::string folder;
  if (!bulletin_folder(table_file, folder)) return;
  for (const Bulletin& b : kBulletins) write_bulletin(folder, b, table);
}

void bulletins_write_missing(int (*read_table)(ScoreTable& table), const char* table_file) {
  std::string folder;
  if (!bulletin_folder(table_file, folder)) return;
  ScoreTable table;
  bool read = false;
  for (const Bulletin& b : kBulletins) {
    if (!missing(folder, b)) continue;
    if (!read) {
      int rc = read_table(table);
      if (rc != pc::kDosOk && rc != pc::kDosFileNotFound) {
        note_failure_passed(std::string("cannot write the bulletins in ") + sysop_folder(folder) +
                            ": the score table cannot be read: " + pc::dos_last_error_text());
        return;
      }
      read = true;
    }
    write_bulletin(folder, b, table);
  }
}
