// Game records from GUIs and game sites come in UTF-8 or in Shift_JIS (code page 932);
// the readers work on UTF-8.
#pragma once
#include <string>
#include <string_view>

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates).
bool is_utf8(std::string_view bytes);

// `bytes` as UTF-8: text after a byte order mark, or well-formed UTF-8, is kept as
// it is; anything else is read as Shift_JIS, of which only ASCII, hiragana, full-width
// digits and letters and the kanji that records use (numerals, piece names, move marks,
// the handicap and ending words) are known. Every other character becomes U+FFFD, so
// line breaks and the characters a reader looks for always survive.
std::string record_text_as_utf8(std::string_view bytes);
