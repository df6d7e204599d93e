/*
 * Converts a parameter vector to the compact weight format and back. The writer picks a version,
 * then emits magic, group sizes and tokens; the parser checks that header against the factor
 * layout, decodes the tokens into one array in file order and moves the groups to their layout
 * positions. Both take their group list from groups_of_version. The caller's vector is assigned
 * after the last check, so a refused file leaves it as it was.
 */
#include "eval/compact_weights.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "files/whole_file.h"
#include "eval/factors.h"

namespace {
constexpr char MAGIC[6] = {'M', 'R', 'V', 'W', 'G', 'T'};
constexpr size_t HEADER_MAGIC = 8;  // MAGIC and two version digits

// The groups a file of each version holds, in file order. Version 01 came
// before the king-pair group; its files read as weights with that group zero.
// Version 03 adds the stage and side-to-move groups; a file without them is
// still written as 02, byte for byte what it was before they came.
constexpr int VERSION_1_GROUPS[] = {GROUP_PAIR,      GROUP_PAIR_SHAPE, GROUP_KING_PIECE, GROUP_KING_SHAPE,
                                    GROUP_PIECE,     GROUP_OWN_KING,   GROUP_OTHER_KING, GROUP_BOTH_KINGS,
                                    GROUP_PIECE_VALUE};
constexpr int LATEST_VERSION = 3;
// An empty result means an unknown version, which the parser reports. Versions 2 and 3 take the
// groups numbered 0 to GROUP_PIECE_VALUE, so renumbering groups changes how existing files are
// read.
std::vector<int> groups_of_version(int version) {
  if (version == 1) return {std::begin(VERSION_1_GROUPS), std::end(VERSION_1_GROUPS)};
  std::vector<int> all;
  if (version == 2 || version == 3)
    for (int g = 0; g <= GROUP_PIECE_VALUE; ++g) all.push_back(g);
  if (version == 3) all.insert(all.end(), {GROUP_STAGE, GROUP_SIDE_TO_MOVE});
  return all;
}

// The oldest version that holds every non-zero parameter.
int version_for(const std::vector<int32_t>& params) {
  const FactorLayout& layout = factor_layout();
  for (int32_t p = layout.group_begin[GROUP_STAGE]; p < layout.group_begin[GROUP_SIDE_TO_MOVE + 1]; ++p)
    if (params[static_cast<size_t>(p)] != 0) return LATEST_VERSION;
  return 2;
}

// Seven bits per byte, lowest first, with 0x80 set on all but the last byte: 300 becomes AC 02.
void put_varint(std::string& out, uint64_t x) {
  while (x >= 0x80) {
    out += static_cast<char>((x & 0x7F) | 0x80);
    x >>= 7;
  }
  out += static_cast<char>(x);
}

void put_u32(std::string& out, uint32_t x) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(x >> (8 * i));
}

// A cursor over a string that must outlive it. `at` stays at or below data.size(), so the
// subtraction in u32 cannot wrap.
struct Reader {
  const std::string& data;
  size_t at = 0;
  bool u32(uint32_t* x) {
    if (data.size() - at < 4) return false;
    *x = 0;
    for (int i = 0; i < 4; ++i) *x |= uint32_t{static_cast<uint8_t>(data[at + i])} << (8 * i);
    at += 4;
    return true;
  }
  bool varint(uint64_t* x) {
    *x = 0;
    // Reads ten bytes at most; if all ten carry the continuation bit, the result is false, as when
    // the data runs out.
    for (int shift = 0; shift < 64; shift += 7) {
      if (at >= data.size()) return false;
      const uint8_t byte = static_cast<uint8_t>(data[at++]);
      *x |= uint64_t{byte & 0x7Fu} << shift;
      if ((byte & 0x80) == 0) return true;
    }
    return false;
  }
};
}  // namespace

std::vector<int32_t> quantise_parameters(const std::vector<float>& params) {
  std::vector<int32_t> out(params.size(), 0);
  const FactorLayout& layout = factor_layout();
  for (size_t p = 1; p < params.size(); ++p) {
    // Piece values become multiples of 32 so that learned_piece_value divides exactly: 2803.2 / 32
    // = 87.6 rounds to 88 and is stored as 2816.
    const bool piece = static_cast<int32_t>(p) >= layout.group_begin[GROUP_PIECE_VALUE] &&
                       static_cast<int32_t>(p) < layout.group_begin[GROUP_PIECE_VALUE + 1];
    out[p] = piece ? 32 * static_cast<int32_t>(std::lround(params[p] / 32.0f))
                   : static_cast<int32_t>(std::lround(params[p]));
  }
  return out;
}

bool write_compact_weights(const char* path, const std::vector<int32_t>& params, std::string* error) {
  const FactorLayout& layout = factor_layout();
  const int version = version_for(params);
  const std::vector<int> groups = groups_of_version(version);
  std::string out(MAGIC, sizeof MAGIC);
  out += static_cast<char>('0' + version / 10);
  out += static_cast<char>('0' + version % 10);
  put_u32(out, static_cast<uint32_t>(groups.size()));
  for (const int g : groups) put_u32(out, static_cast<uint32_t>(layout.group_begin[g + 1] - layout.group_begin[g]));
  // The run count carries over group boundaries, so one token may span two groups; the parser
  // copes because it decodes into one flat array.
  uint64_t zeros = 0;
  for (const int g : groups)
    for (int32_t p = std::max(1, layout.group_begin[g]); p < layout.group_begin[g + 1]; ++p) {
      const int32_t v = params[static_cast<size_t>(p)];
      if (v == 0) {
        ++zeros;
        continue;
      }
      if (zeros) put_varint(out, zeros << 1 | 1);
      zeros = 0;
      // Negative v maps to 2|v| - 1 and positive v to 2v: -3 gives 5, 3 gives 6. Widening before
      // the negation matters for INT32_MIN, which gives 0xFFFFFFFF, the largest value the parser
      // takes.
      const uint64_t zigzag = v < 0 ? (static_cast<uint64_t>(-static_cast<int64_t>(v)) << 1) - 1
                                    : static_cast<uint64_t>(v) << 1;
      put_varint(out, zigzag << 1);
    }
  // Zeros at the very end have no value after them to flush the run; without this the parser would
  // report the file as cut short.
  if (zeros) put_varint(out, zeros << 1 | 1);
  return write_whole_file(path, out, error);
}

bool read_compact_weights(const char* path, std::vector<int32_t>* params, std::string* error) {
  std::string data;
  if (!read_whole_file(path, &data, error)) return false;
  return parse_compact_weights(data, path, params, error);
}

bool parse_compact_weights(const std::string& data, const char* path, std::vector<int32_t>* params,
                           std::string* error) {
  const std::string where = std::string(path) + ": ";
  if (data.size() < HEADER_MAGIC || std::memcmp(data.data(), MAGIC, sizeof MAGIC) != 0) {
    *error = where + "not a compact weight file";
    return false;
  }
  const char tens = data[6], ones = data[7];
  const std::vector<int> groups =
      tens >= '0' && tens <= '9' && ones >= '0' && ones <= '9' ? groups_of_version((tens - '0') * 10 + ones - '0')
                                                               : std::vector<int>{};
  if (groups.empty()) {
    *error = where + "a compact weight file of an unknown version (" + data.substr(6, 2) + ")";
    return false;
  }
  init_factor_layout();
  const FactorLayout& layout = factor_layout();
  Reader r{data, HEADER_MAGIC};
  uint32_t count = 0;
  if (!r.u32(&count) || count != groups.size()) {
    *error = where + "written for another factor layout (group count)";
    return false;
  }
  // The parameters in file order: 1 + the sizes of the file's groups (0 is the null parameter).
  size_t stored = 1;
  // Sizes must equal the layout's, so the allocation below is bounded by the layout and not by the
  // file's bytes.
  for (const int g : groups) {
    uint32_t size = 0;
    if (!r.u32(&size) || size != static_cast<uint32_t>(layout.group_begin[g + 1] - layout.group_begin[g])) {
      *error = where + "written for another factor layout (group " + factor_group_name(g) + ")";
      return false;
    }
    stored += size;
  }
  std::vector<int32_t> file(stored, 0);
  size_t p = 1;
  while (p < file.size()) {
    uint64_t token = 0;
    if (!r.varint(&token)) {
      *error = where + "cut short";
      return false;
    }
    if (token & 1) {
      const uint64_t run = token >> 1;
      // p is below file.size() here, so the subtraction cannot wrap, whereas p + run could for a
      // huge run.
      if (run == 0 || run > file.size() - p) {
        *error = where + "bad run of zeros";
        return false;
      }
      p += run;
      continue;
    }
    const uint64_t zigzag = token >> 1;
    // Zeros have their own run token, so a zero value is malformed. The upper bound keeps the
    // result within int32: 0xFFFFFFFF is INT32_MIN and 0xFFFFFFFE is INT32_MAX.
    if (zigzag == 0 || zigzag > 0xFFFFFFFFull) {
      *error = where + "bad value";
      return false;
    }
    // Undoes the zigzag: 5 gives -((5 + 1) >> 1) = -3 and 6 gives 3.
    const int64_t v = (zigzag & 1) ? -static_cast<int64_t>((zigzag + 1) >> 1) : static_cast<int64_t>(zigzag >> 1);
    file[p++] = static_cast<int32_t>(v);
  }
  if (r.at != data.size()) {
    *error = where + "trailing bytes";
    return false;
  }
  // Each group to its place in the layout; groups the file lacks stay zero.
  std::vector<int32_t> out(static_cast<size_t>(layout.size()), 0);
  // `from` advances over stored groups alone, while the destination comes from the layout; for
  // version 01 that leaves the king-pair group's place untouched.
  size_t from = 1;
  for (const int g : groups) {
    const size_t size = static_cast<size_t>(layout.group_begin[g + 1] - layout.group_begin[g]);
    std::copy(file.begin() + static_cast<std::ptrdiff_t>(from), file.begin() + static_cast<std::ptrdiff_t>(from + size),
              out.begin() + layout.group_begin[g]);
    from += size;
  }
  *params = std::move(out);
  return true;
}
