#include "tools/datagen/selfplay_game.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <random>

#include "eval/inaniwa.h"
#include "eval/incremental.h"
#include "eval/king_area.h"
#include "eval/load_evaluation.h"
#include "eval/move_value.h"
#include "eval/piece_value_file.h"
#include "eval/weight_image.h"
#include "eval/weights.h"
#include "game/book.h"
#include "movegen/exchange.h"
#include "movegen/geometry.h"
#include "movegen/legal.h"
#include "position/game_state.h"
#include "position/keys.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "position/start_position.h"
#include "search/control.h"
#include "search/counter_moves.h"
#include "search/history.h"
#include "search/root_search.h"
#include "search/search_thread.h"
#include "search/standard_info.h"
#include "search/tt.h"
#include "tools/datagen/labeller.h"
#include "tools/datagen/osl_game.h"

namespace {
constexpr int32_t SEARCH_DEPTH = 30 * 4;  // quarter plies; the node limit ends every search first
constexpr int RESIGN_STREAK = 2;          // one bad score can be a horizon effect
constexpr int REPETITION_COUNT = 4;

// The engine's search state as a fresh process has it, so that a game never
// depends on the games searched before it in this process.
void reset_search_state() {
  // Emptying the table keeps each slot's moves, which would order the next
  // game's searches: forget them too.
  for (TTEntry* table : tt_slots)
    for (uint64_t i = 0; i <= tt_mask; ++i) {
      table[i].best_move = Move{};
      table[i].second_move = Move{};
    }
  tt_clear();
  clear_eval_cache(main_search_thread.eval_cache);
  clear_counter_moves();
  history_reset_flag = 1;
  first_search_flag = 1;
  for (auto& row : main_search_thread.pv_table)
    for (Move& m : row) m.from = MOVE_NONE;
  inaniwa_mode = 0;
}

struct SearchResult {
  Move best;  // from = MOVE_NONE when the search found none
  int32_t cp = 0;
};

// Searches root_position for `side` at game ply `ply` with a node limit; the
// best move comes back with its promotion flag cleared where the piece cannot
// promote (the lines may carry it), as the think step does.
SearchResult search_root(int side, int ply, int32_t nodes, int64_t* node_total) {
  game_ply = ply;
  main_search_thread.node_count = 0;
  begin_root_search(INT32_MAX);
  search_control.node_limit = nodes;
  const int32_t score = root_search(side, SEARCH_DEPTH);
  *node_total += main_search_thread.node_count;
  SearchResult r;
  r.best = main_search_thread.pv_table[0][0];
  if (is_move(r.best) && r.best.from >= 0 && r.best.promote) {
    const int code = root_position.board[r.best.from];
    if ((code < 0 ? -code : code) >= OU) r.best.promote = 0;
  }
  if (!is_move(r.best) || !is_legal_move(side, root_position, r.best)) r.best.from = MOVE_NONE;
  r.cp = standard_score_cp(score);
  return r;
}

// Whether libosl, which keeps the rules (a mating pawn drop is not one of our
// generators' concerns), plays `m` in `state`.
bool osl_accepts(const osl::NumEffectState& state, const Move& m) {
  osl::NumEffectState copy(state);
  return play_osl_move(move_to_usi(m), copy);
}

// A random legal move of `side` that loses no material at once (any legal one
// when there is none such); MOVE_NONE when libosl accepts none tried.
Move random_safe_move(int side, const osl::NumEffectState& state, std::mt19937_64& rng, const Move* avoid) {
  static Move legal[MAX_MOVES];
  const int n = generate_legal_moves(side, root_position, legal);
  std::vector<Move> safe, any;
  Position scratch = root_position;
  for (int i = 0; i < n; ++i) {
    if (avoid != nullptr && same_move(legal[i], *avoid)) continue;
    any.push_back(legal[i]);
    if (static_exchange(side, scratch, legal[i]) >= 0) safe.push_back(legal[i]);
  }
  for (std::vector<Move>* pool : {&safe, &any}) {
    while (!pool->empty()) {
      const size_t k = rng() % pool->size();
      if (osl_accepts(state, (*pool)[k])) return (*pool)[k];
      (*pool)[k] = pool->back();
      pool->pop_back();
    }
  }
  Move none;
  return none;
}

// A book move for `side`, chosen by the entries' weights; MOVE_NONE when the
// book has none that is legal here.
Move book_move(int side, const osl::NumEffectState& state, std::mt19937_64& rng) {
  std::vector<BookEntry> entries = book_entries_for(side, position_key(root_position));
  std::vector<Move> moves;
  std::vector<int64_t> weights;
  int64_t total = 0;
  for (BookEntry& e : entries) {
    Move m = e.move;
    if (!is_move(m) || !is_legal_move(side, root_position, m) || !osl_accepts(state, m)) continue;
    const int64_t w = std::max<int64_t>(e.weight, 1);
    moves.push_back(m);
    weights.push_back(w);
    total += w;
  }
  Move none;
  if (moves.empty()) return none;
  int64_t pick = static_cast<int64_t>(rng() % static_cast<uint64_t>(total));
  for (size_t i = 0; i < moves.size(); ++i) {
    if (pick < weights[i]) return moves[i];
    pick -= weights[i];
  }
  return moves.back();
}

bool play_game_steps(const SelfplayOptions& o, uint64_t index, Labeller& labeller,
                     std::vector<LabelledPositionRecord>* records, GameSummary* summary) {
  std::mt19937_64 rng(selfplay_game_seed(o.seed, index));
  // 1. The game's random shape: its book line's length and its random plies.
  const int book_length = book_entry_count() > 0 ? static_cast<int>(rng() % (o.book_plies + 1)) : 0;
  std::vector<bool> random_ply(std::max(o.random_window, 0), false);
  for (int k = 0, placed = 0; placed < std::min(o.random_moves, o.random_window) && k < 100000; ++k) {
    const size_t p = rng() % random_ply.size();
    if (!random_ply[p]) {
      random_ply[p] = true;
      ++placed;
    }
  }
  // 2. Fresh tables and the start position on both boards.
  reset_search_state();
  labeller.new_game();
  set_start_position(root_position);
  game_ply = 0;
  osl::NumEffectState state((osl::SimpleState(osl::HIRATE)));
  std::vector<uint64_t> keys;
  std::vector<bool> gave_check;
  int bad_scores[2] = {0, 0};
  bool in_book = book_length > 0;
  // 3. One ply per turn: label the position, see whether the game is over,
  //    choose the move, play it on both boards.
  for (int ply = 0;; ++ply) {
    const int side = ply % 2;
    LabelledPositionRecord r;
    r.position = root_position;
    r.side = side;
    r.label = static_cast<int16_t>(labeller.label(state));
    r.ply = static_cast<uint16_t>(ply);
    r.game = static_cast<uint32_t>(index);
    records->push_back(r);
    keys.push_back(position_key(root_position));
    summary->plies = ply;
    const auto lost_by = [&](int loser, GameEnd end) {
      summary->result = loser == BLACK ? GameResult::WHITE_WIN : GameResult::BLACK_WIN;
      summary->end = end;
      return true;
    };
    if (osl_legal_moves(state).empty()) return lost_by(side, GameEnd::MATE);
    const RepetitionVerdict rep = judge_repetition(keys, gave_check);
    if (rep.ends) {
      if (rep.perpetual) return lost_by(rep.loser, GameEnd::PERPETUAL_CHECK);
      summary->result = GameResult::DRAW;
      summary->end = GameEnd::REPETITION;
      return true;
    }
    if (ply >= o.max_plies) {
      summary->result = GameResult::DRAW;
      summary->end = GameEnd::MAX_PLIES;
      return true;
    }

    Move chosen;
    if (in_book && ply < book_length) {
      chosen = book_move(side, state, rng);
      if (is_move(chosen)) ++summary->book_moves;
    }
    in_book = in_book && is_move(chosen);
    if (!is_move(chosen) && ply < static_cast<int>(random_ply.size()) && random_ply[ply]) {
      chosen = random_safe_move(side, state, rng, nullptr);
      if (is_move(chosen)) ++summary->random_moves;
    }
    if (!is_move(chosen)) {
      const SearchResult s = search_root(side, ply, o.nodes, &summary->nodes);
      if (s.cp <= -o.resign_cp) {
        if (++bad_scores[side] >= RESIGN_STREAK) return lost_by(side, GameEnd::RESIGN);
      } else {
        bad_scores[side] = 0;
      }
      chosen = s.best;
      // Now and then another move, when its own search says it is nearly as good.
      if (is_move(chosen) && static_cast<int>(rng() % 100) < o.near_best_percent) {
        const Position before = root_position;
        for (int t = 0; t < o.near_best_tries; ++t) {
          const Move other = random_safe_move(side, state, rng, &s.best);
          if (!is_move(other)) break;
          make_move(side, root_position, other);
          const SearchResult reply = search_root(1 - side, ply + 1, std::max(o.nodes / 2, 1), &summary->nodes);
          root_position = before;
          if (-reply.cp >= s.cp - o.near_best_margin) {
            chosen = other;
            ++summary->random_moves;
            break;
          }
        }
      }
      if (!is_move(chosen)) chosen = random_safe_move(side, state, rng, nullptr);
      if (!is_move(chosen)) return lost_by(side, GameEnd::NO_MOVE);
    }
    // A move libosl refuses (a mating pawn drop) would end the game by the rules.
    if (!play_osl_move(move_to_usi(chosen), state)) return lost_by(side, GameEnd::NO_MOVE);
    make_move(side, root_position, chosen);
    gave_check.push_back(state.inCheck());
  }
}
}  // namespace

const char* game_end_name(GameEnd e) {
  switch (e) {
    case GameEnd::MATE: return "mate";
    case GameEnd::RESIGN: return "resign";
    case GameEnd::MAX_PLIES: return "max-plies";
    case GameEnd::REPETITION: return "repetition";
    case GameEnd::PERPETUAL_CHECK: return "perpetual-check";
    case GameEnd::NO_MOVE: return "no-move";
  }
  return "?";
}

bool prepare_selfplay_engine(const std::string& fv_path, const std::string& book_path, std::string* error) {
  init_geometry();
  generate_hash_keys(DEFAULT_KEY_SEED);
  info_output = 0;
  if (fv_path.empty()) {
    install_zero_weights();
  } else {
    // As load_evaluation, but the piece values come from beside the weights,
    // not from the working directory.
    init_king_area();
    if (!install_weight_file(fv_path.c_str())) {
      *error = "cannot use the weight file " + fv_path;
      return false;
    }
    derive_move_worth();
    eval_loaded = 1;
    const std::filesystem::path param = std::filesystem::path(fv_path).parent_path() / "param.h_";
    if (std::filesystem::exists(param)) apply_piece_value_file(param.string().c_str());
  }
  if (!book_path.empty()) {
    if (!std::filesystem::exists(book_path) || !load_book_file(book_path.c_str())) {
      *error = "cannot read the book " + book_path;
      return false;
    }
  } else {
    const std::vector<BookEntry> none[2];
    replace_book(none);
  }
  return true;
}

uint64_t selfplay_game_seed(uint64_t seed, uint64_t index) {
  uint64_t state = seed;
  const uint64_t a = splitmix64(state);
  state = a ^ index;
  splitmix64(state);
  return splitmix64(state);
}

bool play_selfplay_game(const SelfplayOptions& options, uint64_t index, Labeller& labeller,
                        std::vector<PackedPosition>* out, GameSummary* summary, std::string* error) {
  *summary = GameSummary{};
  std::vector<LabelledPositionRecord> records;
  try {
    play_game_steps(options, index, labeller, &records, summary);
  } catch (const std::exception& e) {
    // libosl reports its faults only by throwing.
    *error = "game " + std::to_string(index) + ": libosl failed: " + e.what();
    return false;
  }
  for (LabelledPositionRecord& r : records) {
    r.result = summary->result;
    PackedPosition p;
    if (!pack_position(r, &p, error)) {
      *error = "game " + std::to_string(index) + " ply " + std::to_string(r.ply) + ": " + *error;
      return false;
    }
    out->push_back(p);
  }
  return true;
}

RepetitionVerdict judge_repetition(const std::vector<uint64_t>& keys, const std::vector<bool>& gave_check) {
  RepetitionVerdict v;
  if (keys.empty()) return v;
  const int now = static_cast<int>(keys.size()) - 1;
  int seen = 1, first = now;
  for (int p = now - 2; p >= 0; p -= 2) {
    if (keys[p] != keys[now]) continue;
    ++seen;
    first = p;
  }
  if (seen < REPETITION_COUNT) return v;
  v.ends = true;
  // Every move of a side in [first, now) gave check: that side loses.
  bool all_checks[2] = {true, true};
  for (int p = first; p < now; ++p)
    if (!gave_check[p]) all_checks[p % 2] = false;
  if (all_checks[0] != all_checks[1]) {
    v.perpetual = true;
    v.loser = all_checks[0] ? 0 : 1;
  }
  return v;
}
