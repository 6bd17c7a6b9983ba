#include "door/pcboard_sys.h"

#include <cstdio>
#include <cstring>

#include "door/drop_file_node.h"
#include "door/time_limits.h"
#include "pc/dos.h"
#include "pc/sudden_end.h"
#include "state/door_state.h"

namespace {

// The largest file one DOS read, and one buffer of the door, can hold.
constexpr int32_t kMaxImage = 0xFFFF;

// The fixed offsets each layout reads; a shorter file describes no caller the door could trust.
constexpr size_t kNewerLayoutSize = 129;
constexpr size_t kOlderLayoutSize = 128;

const uint8_t* image() {
  return door_state.pcboard_image.data();
}

uint16_t switch_at(size_t offset) {
  return image()[offset] & 1;
}

int16_t word_at(size_t offset) {
  return static_cast<int16_t>(image()[offset] | image()[offset + 1] << 8);
}

// A text field, taken up to its first blank.
void text_at(size_t offset, size_t size, char* field) {
  size_t n = 0;
  while (n < size && image()[offset + n] != ' ') {
    field[n] = static_cast<char>(image()[offset + n]);
    ++n;
  }
  field[n] = '\0';
}

// The 25-byte full name, word by word, at most three words. A blank follows each of the first two
// words while the field goes on past it, so a padded two-word name keeps one trailing blank
// and a one-word name two.
void name_at(size_t offset, char* name) {
  const uint8_t* field = image() + offset;
  constexpr size_t kSize = 25;
  size_t i = 0;
  size_t n = 0;
  while (i < kSize && field[i] != ' ') name[n++] = static_cast<char>(field[i++]);
  for (int words = 1; words < 3; ++words) {
    if (i >= kSize - 1) break;  // no blank, or the blank was the last byte
    name[n++] = ' ';
    ++i;
    while (i < kSize && field[i] != ' ') name[n++] = static_cast<char>(field[i++]);
  }
  name[n] = '\0';
}

void read_switches() {
  DoorState& d = door_state;
  d.display_on = switch_at(0);
  d.printer_on = switch_at(2);
  d.page_bell_on = switch_at(4);
  d.caller_alarm_on = switch_at(6);
}

bool describes_no_caller() {
  for (size_t i = 9; i <= 28; ++i)
    if (image()[i] != ' ') return false;
  return true;
}

void read_newer_layout() {
  DoorState& d = door_state;
  const size_t size = d.pcboard_image.size();
  d.error_corrected = switch_at(9);
  if (image()[11] != '7') d.color_on = image()[11] & 1;
  text_at(13, 5, d.dte_text);
  text_at(18, 5, d.connect_text);
  d.user_record_no = word_at(23);
  text_at(56, 5, d.logon_time);
  name_at(84, d.user_name);
  d.minutes_remaining = word_at(109);
  unsigned node = image()[111];
  // Node 255 stands for a larger node number, held in the file's last two bytes.
  if (node == 255) node = static_cast<uint16_t>(word_at(size - 2));
  char digits[8];
  std::snprintf(digits, sizeof digits, "%u", node);
  door_set_node(digits);
  text_at(112, 5, d.event_time);
  d.event_active = switch_at(117);
  d.event_slide = switch_at(119);
  uint8_t port = image()[125];
  if (port >= '0' && port <= '9') d.com_number = port - '0';
}

void read_older_layout() {
  DoorState& d = door_state;
  text_at(10, 4, d.connect_text);
  if (d.connect_text[0] == 'L') {
    d.connect_text[4] = 'l';
    d.connect_text[5] = '\0';
  }
  name_at(14, d.user_name);
  d.color_on = switch_at(56);
  d.user_record_no = word_at(70);
  d.time_allowed = static_cast<int16_t>(mbf_to_int(image() + 76) / 60);
  text_at(84, 5, d.logon_time);
  d.error_corrected = image()[125] & 1;
  d.com_number = d.connect_text[0] == 'L' ? 0 : 1;
}

// A start that fails leaves nothing open behind it.
int16_t give_up(uint16_t handle, int16_t result) {
  pc::dos_close(handle);
  door_state.pcboard_image.clear();
  door_state.pcboard_file = -1;
  return result;
}

}  // namespace

int16_t mbf_to_int(const uint8_t bytes[4]) {
  const uint8_t exponent = bytes[3];
  if (exponent == 0) return 0;
  const int64_t mantissa = static_cast<int64_t>((bytes[2] & 0x7F) | 0x80) << 16 |
                           static_cast<int64_t>(bytes[1]) << 8 | bytes[0];
  const int shift = exponent - 152;
  int64_t value;
  if (shift >= 0)
    // The mantissa has its top bit set, so any left shift past 8 leaves 16 bits far behind.
    value = shift > 8 ? INT64_MAX : mantissa << shift;
  else
    value = -shift >= 24 ? 0 : mantissa >> -shift;
  if (value > INT16_MAX) value = INT16_MAX;
  return static_cast<int16_t>(bytes[2] & 0x80 ? -value : value);
}

int16_t read_pcboard_sys(const char* path) {
  DoorState& d = door_state;
  uint16_t handle;
  if (pc::dos_open(path, pc::Access::read_write, pc::Share::deny_all, handle) != pc::kDosOk)
    return DOOR_OPEN_CANNOT_OPEN;

  int32_t length = 0;
  int32_t at = 0;
  if (pc::dos_seek(handle, 0, pc::Seek::end, length) != pc::kDosOk)
    return give_up(handle, DOOR_OPEN_CANNOT_READ);
  if (length > kMaxImage) return give_up(handle, DOOR_OPEN_NO_MEMORY);
  d.pcboard_image.assign(static_cast<size_t>(length), 0);
  uint16_t got = 0;
  if (pc::dos_seek(handle, 0, pc::Seek::start, at) != pc::kDosOk ||
      pc::dos_read(handle, d.pcboard_image.data(), static_cast<uint16_t>(length), got) !=
          pc::kDosOk ||
      got != length || pc::dos_seek(handle, 0, pc::Seek::start, at) != pc::kDosOk)
    return give_up(handle, DOOR_OPEN_CANNOT_READ);
  if (d.pcboard_image.size() < kOlderLayoutSize) return give_up(handle, DOOR_OPEN_CANNOT_READ);

  read_switches();
  if (describes_no_caller()) return give_up(handle, DOOR_OPEN_CANNOT_READ);

  d.pcboard_old_layout = image()[114] == ':' ? 0 : 1;
  if (!d.pcboard_old_layout && d.pcboard_image.size() < kNewerLayoutSize)
    return give_up(handle, DOOR_OPEN_CANNOT_READ);
  if (d.pcboard_old_layout)
    read_older_layout();
  else
    read_newer_layout();

  d.pcboard_file = handle;
  // Should the run be cut off before its close, the sysop's changes still reach the BBS.
  pc::sudden_end_write_back(handle, d.pcboard_image.data(), d.pcboard_image.size());
  return DOOR_OPEN_OK;
}

void pcboard_write_back() {
  DoorState& d = door_state;
  if (d.pcboard_file < 0) return;
  const uint16_t handle = static_cast<uint16_t>(d.pcboard_file);
  int32_t at = 0;
  uint16_t written = 0;
  if (pc::dos_seek(handle, 0, pc::Seek::start, at) == pc::kDosOk)
    pc::dos_write(handle, d.pcboard_image.data(), static_cast<uint16_t>(d.pcboard_image.size()),
                  written);
  pc::dos_close(handle);
  d.pcboard_file = -1;
}
