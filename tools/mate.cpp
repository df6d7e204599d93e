// muravo-tools mate [--nodes N] [--ms MS] [--hash MB] [--keys FILE] (--sfen SFEN | --file FILE | MOVE ...)
// Solves whether the side to move mates by checks alone, with the df-pn solver.
// One position (an SFEN, or the start position after USI moves): "mate N", "nomate" or
// "unknown", the line, and the figures. --file: one position per line ("sfen ...", a bare
// SFEN, or "startpos [moves ...]"; "#" starts a comment, and "# mate N" after a position
// names its known length), a result line per position, then the totals by known length.
// Every line found is replayed with the legality code; a faulty one fails the run.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "mate/dfpn.h"
#include "mate/line_check.h"
#include "movegen/geometry.h"
#include "movegen/legal.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "position/sfen.h"
#include "tools/commands.h"
#include "tools/game_files.h"
#include "usi/usi_move.h"

namespace {
// Returns 2, the exit status for input that could not be used, so that callers can pass it
// straight on; 1 is kept for a run with faulty results.
int usage_error(const char* message) {
  std::fprintf(stderr,
               "mate: %s\nusage: mate [--nodes N] [--ms MS] [--hash MB] [--keys FILE] "
               "(--sfen SFEN | --file FILE | MOVE ...)\n",
               message);
  return 2;
}

// Succeeds only when the number fills the whole text: for "12x" from_chars stops before the x, so
// `end` falls short. from_chars also accepts a minus sign for signed types, which is why the sign
// is tested last.
template <class T>
bool parse_number(std::string_view text, T* out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return ec == std::errc() && end == text.data() + text.size() && *out >= 0;
}

// Splits at blanks, tabs and carriage returns, so a "\r\n" line end does not stick to the last
// word. The words are views into `text`, which must outlive them.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
    size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != '\r') ++j;
    // j equals i only when the text ends in separators; without the test an empty last word would
    // be added.
    if (j > i) words.push_back(text.substr(i, j - i));
    i = j;
  }
  return words;
}

// The start position after `moves`, each a legal move in every form the rules allow.
bool replay(const std::vector<std::string_view>& moves, Position* p, int* side, std::string* error) {
  set_start_position(*p);
  *side = BLACK;
  for (std::string_view word : moves) {
    Move m;
    // Each word is decoded against the position reached so far, so the moves must be made one by
    // one. The legality test runs only on a move that was decoded. On failure `p` and `side` stay
    // as they were before the refused word.
    if (!decode_usi_move(word, *side, *p, &m) || !is_legal_by_rules(*side, *p, m)) {
      error->assign("'").append(word).append("' is not a legal move here");
      return false;
    }
    make_move(*side, *p, m);
    *side = 1 - *side;
  }
  return true;
}

// A position line of the batch file: "sfen ...", a bare SFEN or "startpos [moves ...]".
bool read_position(std::string_view text, Position* p, int* side, std::string* error) {
  std::vector<std::string_view> words = words_of(text);
  if (words.empty()) {
    *error = "empty position";
    return false;
  }
  if (words[0] == "startpos") {
    // Skips "startpos" and, if present, "moves". "startpos" alone leaves an empty range, which
    // replays to the start position itself.
    size_t first = words.size() > 1 && words[1] == "moves" ? 2 : 1;
    return replay(std::vector<std::string_view>(words.begin() + first, words.end()), p, side, error);
  }
  // "sfen" is the first word, so the first match is the keyword itself even after leading blanks;
  // adding 4 cuts it off and leaves the bare SFEN.
  if (words[0] == "sfen") text = text.substr(text.find("sfen") + 4);
  return parse_sfen(text, *p, side, error);
}

std::string line_text(const std::vector<Move>& line) {
  std::string text;
  for (const Move& m : line) {
    if (!text.empty()) text += ' ';
    text += move_to_usi(m);
  }
  return text;
}

const char* status_text(MateStatus s) {
  return s == MateStatus::MATE ? "mate" : s == MateStatus::NO_MATE ? "nomate" : "unknown";
}

// Yields 0 for a solve too short to measure instead of dividing by zero. The factor 1000.0 moves
// the product to floating point: 5000 nodes in 20 ms give 250000.
double nps(uint64_t nodes, int64_t ms) { return ms > 0 ? nodes * 1000.0 / ms : 0.0; }

// Returns 1 only for a mate whose line fails the replay; "nomate" and "unknown" are ordinary
// answers and return 0.
int solve_one(const Position& p, int side, const MateLimits& limits) {
  MateSolver solver;
  const MateResult r = solver.solve(p, side, limits);
  if (r.status == MateStatus::MATE) {
    // Printed before the check, so that a faulty line can still be seen above its "bad line"
    // message.
    std::printf("mate %zu\nline %s\n", r.line.size(), line_text(r.line).c_str());
    if (const std::string fault = mate_line_fault(p, side, r.line); !fault.empty()) {
      std::printf("bad line: %s\n", fault.c_str());
      return 1;
    }
  }
  else
    std::printf("%s\n", status_text(r.status));
  std::printf("nodes %llu time %lld ms nps %.0f hashfull %d\n", static_cast<unsigned long long>(r.nodes),
              static_cast<long long>(r.milliseconds), nps(r.nodes, r.milliseconds), r.hashfull);
  return 0;
}

// Totals of the positions whose known mate length falls in one range.
struct Bucket {
  const char* name;
  // Both ends are inclusive and are compared with the known length, where 0 stands for no mate and
  // -1 for no label. A length between two ranges, such as 4, falls in no bucket and counts in the
  // overall total alone.
  int lo, hi;
  int count = 0, solved = 0;
  uint64_t nodes = 0;
  int64_t ms = 0;
};

// Solves the rows of the file one after another with a single solver. Returns 2 when the file
// cannot be read, 1 when a row was unreadable or a mate line faulty, else 0; a wrong or unknown
// answer shows in the totals but does not fail the run.
int solve_file(const char* path, const MateLimits& limits) {
  std::string text;
  if (!read_text_file(path, &text)) return 2;
  Bucket buckets[] = {{"1-3", 1, 3}, {"5-7", 5, 7}, {"9-13", 9, 13}, {"15+", 15, 9999}, {"no mate", 0, 0},
                      {"unlabelled", -1, -1}};
  int count = 0, mates = 0, nomates = 0, unknown = 0, bad = 0;
  uint64_t nodes = 0;
  int64_t ms = 0;
  std::vector<int64_t> times;
  int number = 0;
  size_t start = 0;
  MateSolver solver;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last row without a newline ends at the end of the text; `start` then passes the size and
    // the loop stops.
    if (end == std::string::npos) end = text.size();
    std::string_view row(text.data() + start, end - start);
    start = end + 1;
    // Counted before blank and comment rows are skipped, so that the printed numbers match the
    // lines of the file.
    ++number;
    const size_t hash = row.find('#');
    std::string_view note = hash == std::string_view::npos ? "" : row.substr(hash + 1);
    // Without a "#", `hash` is npos and substr takes the whole row. "startpos # mate 3" splits
    // into "startpos " and " mate 3".
    std::string_view position = row.substr(0, hash);
    if (words_of(position).empty()) continue;
    // "# mate N ..." names the known length, "# nomate ..." a position without mate.
    int known = -1;
    std::vector<std::string_view> note_words = words_of(note);
    if (note_words.size() >= 2 && note_words[0] == "mate") parse_number(note_words[1], &known);
    if (!note_words.empty() && note_words[0] == "nomate") known = 0;

    Position p;
    int side = BLACK;
    std::string error;
    if (!read_position(position, &p, &side, &error)) {
      std::fprintf(stderr, "%s: line %d: %s\n", path, number, error.c_str());
      // An unreadable row fails the run but stays out of the position count, the times and the
      // buckets.
      ++bad;
      continue;
    }
    const MateResult r = solver.solve(p, side, limits);
    ++count;
    nodes += r.nodes;
    ms += r.milliseconds;
    times.push_back(r.milliseconds);
    if (r.status == MateStatus::MATE) ++mates;
    // The line is replayed on the position it was solved from. A fault adds a message row ahead of
    // the normal result row and makes the exit status 1.
    if (r.status == MateStatus::MATE && !mate_line_fault(p, side, r.line).empty()) {
      std::printf("%d\tbad line: %s\n", number, mate_line_fault(p, side, r.line).c_str());
      ++bad;
    }
    if (r.status == MateStatus::NO_MATE) ++nomates;
    if (r.status == MateStatus::UNKNOWN) ++unknown;
    // A known no-mate needs a proof that there is none, so "unknown" does not count as solved.
    // Otherwise finding a mate is enough: its length is not compared, and a 5-ply line solves a
    // known mate in 3.
    const bool right = known == 0 ? r.status == MateStatus::NO_MATE : r.status == MateStatus::MATE;
    for (Bucket& b : buckets) {
      if (known < b.lo || known > b.hi) continue;
      ++b.count;
      b.solved += right;
      b.nodes += r.nodes;
      b.ms += r.milliseconds;
    }
    std::string result = status_text(r.status);
    if (r.status == MateStatus::MATE) result += " " + std::to_string(r.line.size());
    std::printf("%d\t%s\tknown %s\tnodes %llu\tms %lld\t%s\n", number, result.c_str(),
                known < 0 ? "-" : known == 0 ? "nomate" : std::to_string(known).c_str(),
                static_cast<unsigned long long>(r.nodes), static_cast<long long>(r.milliseconds),
                line_text(r.line).c_str());
    // Hands each row over at once, so that a long run can be followed through a pipe.
    std::fflush(stdout);
  }
  // Sorted for the median below, which is the element at size / 2: with four times that is the
  // third smallest.
  std::sort(times.begin(), times.end());
  for (const Bucket& b : buckets)
    if (b.count > 0)
      std::printf("length %s: solved %d/%d nodes %llu time %lld ms\n", b.name, b.solved, b.count,
                  static_cast<unsigned long long>(b.nodes), static_cast<long long>(b.ms));
  std::printf("total: positions %d mate %d nomate %d unknown %d nodes %llu time %lld ms median %lld ms nps %.0f\n",
              count, mates, nomates, unknown, static_cast<unsigned long long>(nodes),
              static_cast<long long>(ms), static_cast<long long>(times.empty() ? 0 : times[times.size() / 2]),
              nps(nodes, ms));
  return bad == 0 ? 0 : 1;
}
}  // namespace

// Reads the options, prepares the tables and keys, then solves either a file or one position. The
// return value is the exit status: 0, 1 for a faulty result, 2 for bad arguments or unreadable
// input.
int tool_mate(int argc, char** argv) {
  MateLimits limits;
  const char* keys_path = nullptr;
  const char* sfen = nullptr;
  const char* file = nullptr;
  std::vector<std::string_view> moves;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Each option takes a value, so one test for a missing value serves them all.
    const bool valued = arg == "--nodes" || arg == "--ms" || arg == "--hash" || arg == "--keys" ||
                        arg == "--sfen" || arg == "--file";
    if (!valued) {
      if (arg.starts_with("--")) return usage_error("unknown option");
      moves.push_back(arg);
      continue;
    }
    if (i + 1 >= argc) return usage_error("option needs a value");
    // Stepping `i` here consumes the value, so it is never taken for a move or an option.
    const std::string_view value = argv[++i];
    bool ok = true;
    if (arg == "--nodes") ok = parse_number(value, &limits.nodes);
    if (arg == "--ms") ok = parse_number(value, &limits.milliseconds);
    // The range is tested only after the number was parsed; 0 and 65537 are refused like text that
    // is no number.
    if (arg == "--hash") ok = parse_number(value, &limits.hash_mb) && limits.hash_mb >= 1 && limits.hash_mb <= 65536;
    if (arg == "--keys") keys_path = argv[i];
    if (arg == "--sfen") sfen = argv[i];
    if (arg == "--file") file = argv[i];
    if (!ok) return usage_error("--nodes, --ms and --hash take a number (--hash: 1..65536 MB)");
  }
  // Adds three yes/no values, so two or more sources are refused. None at all passes: the empty
  // move list then solves the start position.
  if ((sfen != nullptr) + (file != nullptr) + !moves.empty() > 1)
    return usage_error("give one of --sfen, --file or moves");

  init_geometry();
  // The path is null when --keys was not given.
  if (!use_keys(keys_path)) return 2;
  if (file != nullptr) return solve_file(file, limits);
  Position p;
  int side = BLACK;
  std::string error;
  const bool ok = sfen != nullptr ? parse_sfen(sfen, p, &side, &error) : replay(moves, &p, &side, &error);
  if (!ok) {
    std::fprintf(stderr, "mate: %s\n", error.c_str());
    return 2;
  }
  return solve_one(p, side, limits);
}
