// The marks a serial device puts into its input for what happened on the line, with PARMRK set
// and INPCK off: a break comes as FF 00 00, a byte that arrived with a framing error as FF 00
// and the byte, and a real FF doubled. Taken out, they leave the caller's bytes, each FF once,
// and the count of breaks. A small table of states, so that a mark split between two reads is
// still one mark.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

enum class LineMarkState : uint8_t { data, after_ff, after_ff_00 };

struct LineMarks {
  LineMarkState state = LineMarkState::data;
};

// Bytes from the device: the caller's are appended to data; breaks counts each break seen.
void line_marks_take(LineMarks& m, const uint8_t* in, size_t n, std::string& data,
                     unsigned& breaks);

}  // namespace host
