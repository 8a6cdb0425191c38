#pragma once

#include <string>
#include <string_view>

#include <QString>

// How many columns of a terminal a text takes, as the C library's locale tells (wcwidth):
// a wide (East Asian) character takes two. The locale must be the one the program set from
// the environment; where it is not UTF-8 the texts are plain ASCII anyway.
int DisplayColumns(const QString& text);
int DisplayColumns(std::string_view utf8);

// The longest start of `utf8` that takes at most `columns` columns.
std::string CutToColumns(std::string_view utf8, int columns);
