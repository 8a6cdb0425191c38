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

// `utf8` with each of its lines that is wider than `columns` broken into rows that are not:
// at a space, or, in Japanese, between two characters where the script allows it (not
// before "。" or after "（"), never inside a word, a number, an address or an option
// written in Latin letters. A word wider than a row has a row of its own, whole. The
// spaces at a break go; every other space stays.
std::string WrapToColumns(std::string_view utf8, int columns);

// How many rows of a terminal `columns` wide the line `utf8` takes once the terminal has
// wrapped it: a wide character that does not fit at the end of a row starts the next.
int RowsTaken(std::string_view utf8, int columns);
