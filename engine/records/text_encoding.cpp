/*
 * Decides whether record bytes are already UTF-8 and otherwise converts them from Shift_JIS.
 * record_text_as_utf8 first looks for a byte order mark, then asks is_utf8, and only then decodes
 * byte by byte. Byte pairs go through double_byte_point, which searches the constant tables, and
 * append_utf8 writes the code point found. Whatever the tables lack becomes REPLACEMENT, so
 * conversion never fails.
 */
#include "records/text_encoding.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {
constexpr char32_t REPLACEMENT = 0xFFFD;

// The double-byte Shift_JIS characters records use, by code, with their code points.
struct Kanji {
  uint16_t code;
  uint16_t point;
};
constexpr Kanji KANJI[] = {
    {0x8140, 0x3000}, {0x8146, 0xFF1A}, {0x88C7, 0x674F}, {0x88EA, 0x4E00}, {0x89A4, 0x738B},
    {0x89BA, 0x4E0B}, {0x89BB, 0x5316}, {0x8A70, 0x89D2}, {0x8A84, 0x5272}, {0x8AFB, 0x68CB},
    {0x8B6C, 0x8A70}, {0x8BCA, 0x7389}, {0x8BE0, 0x91D1}, {0x8BE2, 0x9280}, {0x8BE3, 0x4E5D},
    {0x8BEE, 0x99D2}, {0x8C5C, 0x572D}, {0x8C6A, 0x6842}, {0x8CDC, 0x4E94}, {0x8CE3, 0x5F8C},
    {0x8D81, 0x9999}, {0x8D87, 0x5408}, {0x8E4F, 0x4E09}, {0x8E6C, 0x56DB}, {0x8E9D, 0x6301},
    {0x8EB5, 0x4E03}, {0x8EE8, 0x624B}, {0x8F9F, 0x52DD}, {0x8FAB, 0x5C06}, {0x8FE3, 0x4E0A},
    {0x9094, 0x6570}, {0x90AC, 0x6210}, {0x90D8, 0x5207}, {0x90E6, 0x5148}, {0x90E7, 0x5343},
    {0x9153, 0x5168}, {0x91A5, 0x5247}, {0x91C5, 0x6253}, {0x9266, 0x65AD}, {0x9286, 0x4E2D},
    {0x938A, 0x6295}, {0x93AF, 0x540C}, {0x93F1, 0x4E8C}, {0x93FA, 0x65E5}, {0x93FC, 0x5165},
    {0x946E, 0x99AC}, {0x94AA, 0x516B}, {0x94BD, 0x53CD}, {0x94D4, 0x756A}, {0x94F2, 0x98DB},
    {0x9573, 0x4E0D}, {0x9589, 0x8CA0}, {0x95BD, 0x5E73}, {0x95CF, 0x5909}, {0x95E0, 0x6B69},
    {0x978E, 0x843D}, {0x97B3, 0x7ADC}, {0x97B4, 0x9F8D}, {0x97B9, 0x4E86}, {0x985A, 0x516D},
};

// A new entry must go in at its place by code; otherwise the build stops here.
static_assert(std::is_sorted(std::begin(KANJI), std::end(KANJI),
                             [](const Kanji& a, const Kanji& b) { return a.code < b.code; }),
              "looked up by binary search");

// Runs of consecutive codes that map to consecutive code points.
struct Run {
  uint16_t first, last;
  char32_t point;
};
constexpr Run RUNS[] = {
    {0x824F, 0x8258, 0xFF10},  // full-width digits
    {0x8260, 0x8279, 0xFF21},  // full-width capitals
    {0x8281, 0x829A, 0xFF41},  // full-width small letters
    {0x829F, 0x82F1, 0x3041},  // hiragana
};

// Runs are tried first: 0x82A0 lies 1 past 0x829F, giving 0x3041 + 1 = 0x3042. Other codes need an
// exact match in KANJI.
char32_t double_byte_point(uint16_t code) {
  for (const Run& r : RUNS)
    if (code >= r.first && code <= r.last) return r.point + (code - r.first);
  const Kanji* k = std::lower_bound(std::begin(KANJI), std::end(KANJI), code,
                                    [](const Kanji& a, uint16_t c) { return a.code < c; });
  return k != std::end(KANJI) && k->code == code ? k->point : REPLACEMENT;
}

// Writes at most three bytes, enough for the tables and REPLACEMENT, which all stay below 0x10000.
// For example, 0x4E00 becomes E4 B8 80.
void append_utf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// UTF-8 lead bytes: the range, the continuation bytes that follow, the bits the lead
// byte gives, and the least code point such a sequence may carry (shorter forms are
// overlong).
struct Lead {
  unsigned char first, last;
  int more;
  unsigned char mask;
  char32_t least;
};
// 0xC0 and 0xC1 are left out because they could only start overlong forms, and 0xF5 upwards would
// exceed 0x10FFFF.
constexpr Lead LEADS[] = {
    {0xC2, 0xDF, 1, 0x1F, 0x80}, {0xE0, 0xEF, 2, 0x0F, 0x800}, {0xF0, 0xF4, 3, 0x07, 0x10000}};

// The gap 0xA0 to 0xDF holds the single-byte half-width katakana, which must not swallow the byte
// after them.
bool is_lead_byte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool is_trail_byte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
}  // namespace

bool is_utf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    const Lead* lead = std::find_if(std::begin(LEADS), std::end(LEADS),
                                    [b](const Lead& l) { return b >= l.first && b <= l.last; });
    if (lead == std::end(LEADS)) return false;
    const int more = lead->more;
    char32_t c = b & lead->mask;
    // The sequence needs more + 1 bytes: with two bytes left and more = 2, it is cut short.
    if (bytes.size() - i <= static_cast<size_t>(more)) return false;
    for (int k = 1; k <= more; ++k) {
      const auto t = static_cast<unsigned char>(bytes[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      c = (c << 6) | (t & 0x3F);
    }
    // E0 80 80 decodes to 0, below the least value 0x800, and ED A0 80 decodes to the surrogate
    // 0xD800; both are rejected.
    if (c < lead->least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}

std::string record_text_as_utf8(std::string_view bytes) {
  // A byte order mark settles it: a bad sequence after it is the writer's fault, and
  // the reader reports the line.
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  // Must come before the Shift_JIS decoding, which would garble valid UTF-8. Pure ASCII also
  // returns here.
  if (is_utf8(bytes)) return std::string(bytes);
  std::string out;
  // Two bytes of a pair become at most three. A lone bad byte also becomes three, so the string
  // may still grow.
  out.reserve(bytes.size() * 3 / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
    } else if (is_lead_byte(b) && i + 1 < bytes.size() &&
               is_trail_byte(static_cast<unsigned char>(bytes[i + 1]))) {
      // The increment consumes the trail byte, so an unknown pair yields one replacement
      // character, not two.
      append_utf8(
          double_byte_point(static_cast<uint16_t>(b << 8 | static_cast<unsigned char>(bytes[++i]))),
          &out);
    } else {
      // Only this byte is consumed. A line feed after a stray lead byte is no trail byte, so it is
      // kept on the next pass.
      append_utf8(REPLACEMENT, &out);  // half-width katakana or a broken pair
    }
  }
  return out;
}
