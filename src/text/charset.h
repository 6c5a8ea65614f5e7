// Writing the program's texts on a terminal that does not use GBK.
//
// The texts are GBK, which is what every pipe and file gets.  A person at a
// terminal whose character set is something else (UTF-8, mostly) would see
// garbage, so there the texts are converted once at start-up.  Names typed by
// users are never converted: they are written as the bytes typed.
#pragma once

#include <string_view>

// True for character sets in which GBK bytes already read right: GBK itself,
// GB2312 (EUC-CN), GB18030 and code page 936, spelled as iconv and the C
// library spell them.
bool IsGbkCompatible(std::string_view codeset);

// Converts every text to `codeset` and installs the result.  When any text
// has no form there, or iconv lacks the character set, nothing changes and
// false is returned.
bool ConvertTexts(const char* codeset);

// At start-up: when standard output is a terminal and the locale's character
// set is not GBK-compatible, converts the texts to it.
void ChooseTexts();
