// The check every program passes before its first line goes out, whether the link
// wrote it or it came from a job file: each line as GRBL 1.1 reads it. A program that
// would stop on the machine part-way (after the head has moved) is refused whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "link/machine_profile.h"
#include "link/program.h"

namespace dravikon {

// The longest line GRBL 1.1 takes: its line buffer holds 80 bytes with the terminator,
// counted after it has dropped spaces, control characters and comments.
constexpr size_t kMaxGrblLineChars = 79;

// The characters of line GRBL keeps (spaces, control characters, "(...)" and ";..."
// comments and '/' dropped, letters in capitals), as its protocol layer gathers them.
std::string GrblLineText(std::string_view line);

// One line: empty when GRBL runs it, else one sentence (without the line's number)
// saying what it would answer: a line beyond 79 characters, a word GRBL has no
// letter for (which is also how an exponent, "nan" or "inf" reads), a number GRBL
// cannot read, F0, or two words of one modal group. System lines ('$') are checked
// for their length only.
std::string CheckGrblLine(std::string_view line);

// The pre-send check: every line of the head, one round of the body (the rounds are
// the same text) and the tail; a body written on demand is written once for it.
// False with one sentence naming the line of pszWhat ("the program", "the job file")
// in strError. Other checks a job needs before it runs join here.
bool CheckBeforeSending(const Program& program, const MachineProfile& profile, const char* pszWhat,
                        std::string& strError);

// The highest S word of the text's lines as GRBL reads them (comments dropped,
// system lines skipped); -1 when no line has one.
double HighestPower(std::string_view text);

}  // namespace dravikon
