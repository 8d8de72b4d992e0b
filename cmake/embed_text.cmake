# cmake -DIN=file -DOUT=file.inc -P embed_text.cmake: writes IN's bytes as '\x..' character
# literals, sixteen to a line, for `constexpr char name[] = {\n#include "file.inc"\n};` (a
# literal, unlike a number, initialises a char with no narrowing whatever its sign).
file(READ "${IN}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," items "${hex}")
set(byte "'\\\\x[0-9a-f][0-9a-f]',")
string(REGEX REPLACE
       "(${byte}${byte}${byte}${byte}${byte}${byte}${byte}${byte}${byte}${byte}${byte}${byte}${byte}${byte}${byte}${byte})"
       "\\1\n" items "${items}")
file(WRITE "${OUT}.tmp" "${items}\n")
file(RENAME "${OUT}.tmp" "${OUT}")
