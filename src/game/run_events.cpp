#include "game/run_events.h"

#include "pc/dos.h"

RunEvents run_events;

namespace {

std::string last_failure;

}  // namespace

void tell_door_opened() {
  if (run_events.opened) run_events.opened();
}

void tell_failure(const std::string& text) {
  if (text == last_failure) return;
  last_failure = text;
  if (run_events.failure) run_events.failure(text.c_str());
}

void tell_notice(const std::string& text) {
  if (run_events.notice) run_events.notice(text.c_str());
}

void run_events_reset() {
  last_failure.clear();
}

std::string door_file_named(const char* name) {
  return std::string(name) + " in " + pc::dos_current_directory();
}
