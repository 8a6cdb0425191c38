#pragma once

#include <string>
#include <string_view>

// How many columns of a terminal `text` takes, as the user's locale counts them (a CJK
// character two, a combining mark none); a byte that is no character counts one.
int DisplayWidth(std::string_view text);

// The longest start of `text` that takes at most `columns` columns, cut between characters.
std::string CutToWidth(std::string_view text, int columns);
