#include "game/think.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "eval/inaniwa.h"
#include "eval/load_evaluation.h"
#include "eval/stage.h"
#include "eval/weights.h"
#include "files/end_process.h"
#include "files/game_log.h"
#include "game/book.h"
#include "game/text_book.h"
#include "game/go_control.h"
#include "game/play_options.h"
#include "game/ponder.h"
#include "game/quick_mate.h"
#include "game/settings.h"
#include "game/skill_level.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "position/game_state.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "position/position.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/root_search.h"
#include "search/search_thread.h"
#include "search/standard_info.h"
#include "standard_search/game_rules.h"
#include "standard_search/search_options.h"
#include "standard_search/search_pool.h"
#include "standard_search/values.h"

int32_t time_used_ms = 0;
int32_t resign_streak = 0;

namespace {
int ponder_request = -1;  // side to ponder for after the answer, or -1

constexpr int FIRST_MOVE_FROM = 56;  // 7g
constexpr int FIRST_MOVE_TO = 47;    // 7f
constexpr int RESIGN_SCORE = -1500;  // TEST mode resigns below this

const char* resign() {
  std::snprintf(move_text, sizeof move_text, "resign");
  return move_text;
}

// A promotion flag on a piece that cannot promote (OU or already promoted) is
// dropped, so that the move text carries no "+".
void correct_promotion(Move& m, const Position& p = root_position) {
  if (m.from < 0 || m.promote != 1) return;
  int code = p.board[m.from];
  if ((code < 0 ? -code : code) >= OU) m.promote = 0;
}

// All nine squares of a pawn rank hold `code`.
bool pawns_at_home(int first_square, int code) {
  for (int sq = first_square; sq < first_square + 9; ++sq)
    if (root_position.board[sq] != code) return false;
  return true;
}

int32_t detect_inaniwa(int side) {
  if (game_ply < 20) return 0;
  int32_t mode = 0;
  if (side == BLACK && pawns_at_home(18, -FU)) mode = 1;
  else if (side == WHITE && pawns_at_home(54, FU)) mode = 2;
  if (mode != 0) append_game_log("inaniwa");
  return mode;
}

// The fixed first move, 7g7f.
Move first_move() {
  Move first;
  first.from = FIRST_MOVE_FROM;
  first.to = FIRST_MOVE_TO;
  first.promote = 0;
  return first;
}

// The book's move for the root position, with its promotion flag corrected;
// false when the book has none.
bool book_move_for(int side, Move* out) {
  if (game_ply > BOOK_PLY_LIMIT || !probe_book(side, position_key(root_position), out)) return false;
  correct_promotion(*out);
  if (out->from == MOVE_NONE || is_legal_by_rules(side, root_position, *out)) return true;
  // A damaged book, or one built with other keys, can name a move that is not legal here.
  std::fprintf(stderr, "muravo: book move %s is not legal here; searching instead\n", move_to_usi(*out));
  return false;
}

// The first legal move of `side` in the root position, or MOVE_NONE.
Move first_legal_move(int side) {
  static Move legal[MAX_MOVES];
  Move none;
  none.from = MOVE_NONE;
  return generate_legal_moves(side, root_position, legal) > 0 ? legal[0] : none;
}

// ResignValue: counts the searched moves in a row whose score stayed below
// -ResignValue and says when the game is given up. Analysis and pondering
// neither count nor break the row.
bool resigns_on_score(const GoRequest& go, int32_t score) {
  if (play_options.resign_value == 0 || go.infinite || go.ponder) return false;
  const int32_t pawn = piece_value[FU] > 0 ? piece_value[FU] : 100;
  const int32_t cp = score <= VALUE_MATED_IN_MAX ? -MATE_CP : score >= VALUE_MATE_IN_MAX ? MATE_CP : score * 100 / pawn;
  resign_streak = cp < -play_options.resign_value ? resign_streak + 1 : 0;
  return resign_streak >= RESIGN_STREAK;
}

// What the standard mode's search needs of the game: the root, its legal moves, the
// positions before it (for repetitions) and the options in force.
SearchJob standard_search_job(int side, const GoRequest& go) {
  SearchJob job;
  job.root = root_position;
  job.side = side;
  job.game_ply = game_ply;
  if (go.depth > 0) job.max_depth = std::min<int>(go.depth, job.max_depth);
  job.multi_pv = search_options.multi_pv;
  const int32_t pawn = piece_value[FU] > 0 ? piece_value[FU] : 100;
  job.draw_value = search_options.draw_value_cp * pawn / 100;
  // The positions before the root alternate sides, the last one the opponent's.
  const size_t n = game_history.size();
  job.history.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const Position& p = game_history[i];
    const int mover = (n - i) % 2 == 1 ? 1 - side : side;
    LineEntry& e = job.history[i];
    e.board_key = p.board_key;
    std::memcpy(e.hands, p.hands, sizeof e.hands);
    e.in_check = find_attacker(mover, p, p.king_square[mover]) != -1;
  }
  static Move legal[MAX_MOVES];
  const int count = generate_legal_moves(side, root_position, legal);
  job.root_moves.assign(legal, legal + count);
  return job;
}

// The killers need no clearing here: every search iteration clears them first.
void clear_move_memory() {
  for (int row = 0; row < 32; ++row)
    for (int slot = 0; slot < 32; ++slot) main_search_thread.pv_table[row][slot].from = MOVE_NONE;
}
}  // namespace

SearchBudget search_budget(int32_t used_ms) {
  SearchBudget budget;
  if (used_ms > int32_t{wcs_minutes_1} * 60000) budget = {wcs_time_1, 12};
  else if (used_ms > int32_t{wcs_minutes_2} * 60000) budget = {wcs_time_2, 12};
  else if (used_ms > int32_t{wcs_minutes_3} * 60000) budget = {wcs_time_3, 12};
  else budget = {wcs_time_4, 14};
  if (engine_mode == MODE_TEST) budget = {test_time_ms, test_depth};
  return budget;
}

void start_requested_pondering() {
  if (ponder_request < 0) return;
  start_pondering(ponder_request);
  ponder_request = -1;
}

const char* think() {
  // 1. No pondering search may run while this step uses the search state.
  stop_pondering();
  ponder_request = -1;
  int side = game_ply % 2;
  uint32_t t0 = tick_count();
  main_search_thread.node_count = 0;

  // 2. Board log.
  log_board(root_position);

  // 3. Fixed first move.
  if (game_ply == 0) return move_to_usi(first_move());

  // 4. Book.
  Move book_move;
  if (book_move_for(side, &book_move)) {
    if (book_move.from == MOVE_NONE) return resign();
    return move_to_usi(book_move);
  }

  // 5. Inaniwa detection.
  inaniwa_mode = detect_inaniwa(side);

  // 6. Weights, if no "usi" came before.
  if (eval_loaded == 0 && !load_evaluation("./fv.bin", WeightMaking::TELL_GUI)) end_process(1);

  // 7. Time budget and depth.
  const SearchBudget budget = search_budget(time_used_ms);

  // 8. Forget the previous search's lines and killers.
  clear_move_memory();

  // 9. Search control and root material; a "stop" that came already ends the search.
  begin_root_search(budget.time_limit_ms);
  report_style = REPORT_CLASSIC;
  go_control_arm(side, game_ply);

  // 10-11. Search, at least its first iteration: a shallower depth would find no move.
  int32_t score = root_search(side, std::max(budget.depth * 4, ROOT_FIRST_ITERATION));
  Move best = main_search_thread.pv_table[0][0];

  // 12. Promotion-flag correction.
  correct_promotion(best);
  // A search cut short before its first root move, by "stop" or by its clock on a
  // starved machine: any legal move rather than resigning a playable position.
  const bool cut_before_move = !is_move(best) && (go_control_stopped() || search_control.stop.load());
  if (cut_before_move) best = first_legal_move(side);

  // 13. Play the move.
  if (best.from != MOVE_NONE) {
    make_move(side, root_position, best);
    ++game_ply;
  }

  // 14. The engine's clock: whole seconds plus half a second per searched move.
  uint32_t elapsed = tick_count() - t0;
  time_used_ms += static_cast<int32_t>(elapsed / 1000 * 1000 + 500);

  // 15. TEST mode resigns a lost position; not on a score that holds the
  // inaniwa penalties, which outweigh the game's real balance, nor on the score
  // of a search that "stop" cut short or that ended before its first root move.
  if (engine_mode == MODE_TEST && score < RESIGN_SCORE && inaniwa_mode == 0 && !go_control_stopped() &&
      !cut_before_move)
    best.from = MOVE_NONE;

  // 16. Ponder on the opponent's reply, even before resigning, once the answer is
  // out (start_requested_pondering).
  ponder_request = 1 - side;

  // 17. Answer.
  if (best.from == MOVE_NONE) return resign();
  return move_to_usi(best);
}

ThinkAnswer think_standard(const GoRequest& go) {
  // The tournament modes' own pondering never runs in this mode; stopping it is
  // only a guard.
  stop_pondering();
  ponder_request = -1;
  const int side = game_ply % 2;
  main_search_thread.node_count = 0;
  log_board(root_position);

  // Instant answers, except for analysis and where the GUI turned the book off.
  if (!go.infinite && play_options.own_book && game_ply <= play_options.book_max_ply) {
    Move move, ponder;
    if (text_book_loaded() && probe_text_book(side, root_position, &move, &ponder)) {
      ThinkAnswer answer{move_to_usi(move), ""};
      if (ponder.from != MOVE_NONE) answer.ponder = move_to_usi(ponder);
      return answer;
    }
    if (game_ply == 0) return {move_to_usi(first_move()), ""};
    Move book_move;
    if (book_move_for(side, &book_move)) return {book_move.from == MOVE_NONE ? "resign" : move_to_usi(book_move), ""};
  }

  inaniwa_mode = detect_inaniwa(side);
  if (eval_loaded == 0 && !load_evaluation("./fv.bin", WeightMaking::TELL_GUI)) end_process(1);
  load_stage_file("./stage.txt", true);
  clear_move_memory();

  // A node budget from the GUI belongs to the main search alone.
  if (!go.infinite && go.nodes <= 0) {
    ThinkAnswer mate;
    if (quick_mate(side, &mate)) return mate;
  }

  // A declaration wins at once where the rules allow it.
  const bool in_check = find_attacker(side, root_position, root_position.king_square[side]) != -1;
  if (!go.infinite && can_declare(side, root_position, in_check, search_options.entering_king)) return {"win", ""};

  // The clock runs from the moment "go" was read.
  begin_root_search(NO_TIME_LIMIT);
  search_control.start_tick = static_cast<int32_t>(go.start_tick);
  report_style = REPORT_STANDARD;
  go_control_arm(side, game_ply);
  SearchJob job = standard_search_job(side, go);
  // Below full strength, except in analysis: a smaller search and a move drawn among its best lines.
  const bool weaker = play_options.skill_level < MAX_SKILL_LEVEL && !go.infinite;
  if (weaker) limit_search_to_skill(play_options.skill_level, &job);
  SearchOutcome outcome = search_pool.search(job);
  if (weaker) choose_skill_move(play_options.skill_level, side, root_position, &outcome);

  Move best = outcome.best;
  if (is_move(best) && resigns_on_score(go, outcome.score)) return {"resign", ""};
  Move reply = outcome.ponder;
  correct_promotion(best);
  if (!is_move(best)) {
    best = first_legal_move(side);
    if (!is_move(best)) return {"resign", ""};
    reply.from = MOVE_NONE;
  }
  ThinkAnswer answer{move_to_usi(best), ""};
  if (is_move(reply)) {
    Position after = root_position;
    make_move(side, after, best);
    correct_promotion(reply, after);
    if (is_legal_move(1 - side, after, reply)) answer.ponder = move_to_usi(reply);
  }
  return answer;
}
