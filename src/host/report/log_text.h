// What the run log holds is UTF-8 text, whatever a caller sent: a control character (C0, DEL, C1,
// as a byte or as a character) and a byte that is no part of a UTF-8 character are shown as
// <XX>, so that a line shown on a terminal (tail -f) shows the caller's bytes and never runs them.
// Line ends are left for the log to make blanks of.
#pragma once
#include <string>
#include <string_view>

namespace host {

std::string log_text(std::string_view raw);
// A name from a drop file, as the log shows it: code page 437 as DOS boards write it, or UTF-8
// as some boards on Linux do. A name that reads as UTF-8 is kept; any other is code page 437.
std::string log_name(std::string_view name);

}  // namespace host
