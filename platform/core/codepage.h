// The program's text is in the old desktop's ANSI code page, Windows-1252:
// titles, control and menu texts, message boxes, the help and the
// descriptions in rule files are bytes of it. The toolkit speaks Unicode, so
// text crosses here on its way out and back. Paths are not text: they keep
// the system's bytes (UTF-8) and, like the system's messages, are turned into
// text only to be shown.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// The character of a byte. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same
// number, so that every byte comes back from a trip through Unicode.
char32_t ansiToUnicode(unsigned char byte);
// The byte of a character; '?' for one the code page lacks.
unsigned char unicodeToAnsi(char32_t c);
bool inAnsiCodePage(char32_t c);

std::string ansiToUtf8(std::string_view text);
// Bytes that are no UTF-8 become '?', like characters the code page lacks.
std::string utf8ToAnsi(std::string_view text);

}  // namespace plat
