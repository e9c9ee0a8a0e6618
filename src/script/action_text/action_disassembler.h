// The action disassembler: prints bytecode in the assembler's text form, so that
// assembling the text gives the same bytes back. Branch targets that start a record get
// labels (L followed by the offset); bodies whose sizes end on record boundaries are
// printed in braces; anything odd is printed raw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vexa {

std::string disassembleActions(const uint8_t* bytes, size_t length);

}  // namespace vexa
