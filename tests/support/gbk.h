// Expected console bytes are written in the tests as readable UTF-8 and turned
// into GBK here, independently of the program's own text table.
#pragma once

#include <string>
#include <string_view>

// `utf8` in GBK; aborts the test program if a character has no GBK form.
std::string Gbk(std::string_view utf8);
// GBK bytes shown as UTF-8, for readable failure messages.
std::string Utf8(std::string_view gbk);
