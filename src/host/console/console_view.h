// What one console shows of the PC's screen and how its keys are read: the sysop's own terminal
// and each console attached over a socket keep one of these. A console is painted when the PC's
// screen has changed since its last paint, or when it must be (just taken over, resized, asked
// to repaint), and then only with what its terminal does not show already.
#pragma once
#include <cstdint>
#include <string>

#include "host/console/key_decoder.h"
#include "host/console/screen_render.h"

namespace host {

// While the PC is busy and nobody polls, a console is read and painted at most this often.
constexpr int64_t kConsolePeriodUs = 1'000'000 / 60;

struct ConsoleView {
  KeyDecoder decoder;
  TermView view;
  int rows = pc::kRows, cols = pc::kCols;  // the console's terminal size
  uint64_t painted_generation = 0;         // the PC screen's generation it shows
  bool must_paint = true;                  // paint even if the PC's screen did not change
};

// When a console served at safe points wants its next service, busy or asleep: at once (now_us)
// while keys wait to be read or handed to the BIOS buffer, else at the end of a key sequence's
// wait (key_deadline_us, -1 for none), else only with news. Its periodic read and paint while the
// PC is busy are its own: it keeps to kConsolePeriodUs whenever it is served.
int64_t console_service_due(bool keys_waiting, int64_t now_us, int64_t key_deadline_us);

// Whether the console does not show the PC's screen of this generation.
bool view_outdated(const ConsoleView& v, uint64_t generation);
// Appends to out what brings the console to the image of this generation.
void view_paint(ConsoleView& v, const ScreenImage& image, uint64_t generation, std::string& out);
// The console's terminal may show anything now (handed back by another program, or asking):
// the next paint is whole.
void view_forget(ConsoleView& v);
// The console's terminal has this size now.
void view_resize(ConsoleView& v, int rows, int cols);

// The PC's screen now.
void screen_image_capture(ScreenImage& image);
// The text rows of an image down to its last non-blank one, each without trailing blanks, as
// UTF-8 lines.
std::string screen_image_text(const ScreenImage& image);

}  // namespace host
