#pragma once

#include <string>
#include <vector>

// Lines and character boundaries of GBK text (art-font texts, calendar cells,
// keyboard input). A byte with its top bit set starts a double-byte character.

// Cuts the text at every "\r\n"; the part after the last break is a line too.
// An odd mode reverses the characters of each line (double-byte characters
// stay whole); a mode of 2 or more, or -2 or less, puts the lines in reverse
// order.
void SplitTextLines(const std::string& text, int mode, std::vector<std::string>& lines);
// The lines joined with "\r\n" between them.
std::string JoinTextLines(const std::vector<std::string>& lines);
// Whether the byte at index ends a character (a single-byte character or the
// second byte of a double-byte one); false for a lead byte and beyond the text.
[[nodiscard]] bool IsCharEndByte(const std::string& text, int index);
