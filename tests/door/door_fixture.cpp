#include "door_fixture.h"

#include "support/local_run.h"

namespace door_test {

DoorTest::DoorTest() {
  testing_pc::reset_door_records();
  pc_ = std::make_unique<testing_pc::VirtualPc>();
}

DoorTest::~DoorTest() = default;

void DoorTest::start_clock_at(int hour, int minute, int second) {
  pc_.reset();
  pc_ = std::make_unique<testing_pc::VirtualPc>(
      testing_pc::VirtualOutside(2026, 12, 22, hour, minute, second));
}

std::string crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

std::vector<std::string> door_sys_lines() {
  std::vector<std::string> l(52, "0");
  l[0] = "COM2:";
  l[1] = "14400";
  l[2] = "8";
  l[3] = "7";
  l[4] = "38400";
  l[5] = "Y";
  l[6] = "N";
  l[7] = "Y";
  l[8] = "N";
  l[9] = "JOHN Q PUBLIC";
  l[10] = "Springfield, ST";
  l[14] = "110";
  l[18] = "45";
  l[19] = "GR";
  l[25] = "123";
  l[37] = "Y";
  return l;
}

void put(std::string& image, size_t offset, const std::string& bytes) {
  image.replace(offset, bytes.size(), bytes);
}

void put_word(std::string& image, size_t offset, uint16_t value) {
  image[offset] = static_cast<char>(value & 0xFF);
  image[offset + 1] = static_cast<char>(value >> 8);
}

std::string pcboard_newer() {
  std::string img(129, ' ');
  put(img, 0, "-1 0-1 0 -1Y 3840014400");
  put_word(img, 23, 42);
  put(img, 56, "09:15");
  put(img, 84, "JOHN PUBLIC");
  put_word(img, 109, 50);
  img[111] = 5;
  put(img, 112, "12:30-1 0");
  img[125] = '1';
  return img;
}

std::string pcboard_older() {
  std::string img(128, ' ');
  put(img, 0, "-1 0 0-1 ");
  put(img, 10, "2400");
  put(img, 14, "MARY SMITH");
  put(img, 56, "-1");
  put_word(img, 70, 7);
  put(img, 76, std::string("\x00\x00\x61\x8C", 4));  // 3600 as a Microsoft Binary Format single
  put(img, 84, "09:30");
  img[125] = '\x01';
  return img;
}

}  // namespace door_test
