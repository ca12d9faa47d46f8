// Case mapping of UTF-16 units as the player's scripts see it: one unit to one
// unit, from the player's own (older) table, so no string changes length.
#pragma once

namespace vorlane::swf {

char16_t UpperCaseUnit(char16_t c);
char16_t LowerCaseUnit(char16_t c);

}  // namespace vorlane::swf
