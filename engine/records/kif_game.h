// Reading game records in the KIF format (Kakinoki), as shogi GUIs and game sites write them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "records/game_record.h"

// The games of a KIF text, UTF-8 or Shift_JIS (see record_text_as_utf8), LF or CRLF.
// Move lines are "N <destination or 同><piece>[成|不成|打][(FR)] [time]": the moves are
// numbered 1, 2, ... in turn, a move without an origin square is a drop, and each move
// is replayed with a legality test. Header lines ("key：value"), comments (*, #) and
// bookmarks (&) are skipped; a handicap other than 平手 or a board diagram skips the
// game. Only the main line is read: a "変化：" line ends it. A header line after a game's
// moves or branches starts the next game, so that collections of games in one file are
// read whole. The result comes from the end line (投了, 詰み, 切れ負け, 反則負け: the side
// to move lost; 反則勝ち, 入玉勝ち: it won; 中断, 千日手, 持将棋: no winner); a game
// without one is won by the side that mated. A game is cut before its first unreadable,
// misnumbered or illegal move and then has no winner. Each problem is appended to
// `notes` as "line N: ...". Games without a single move are left out.
std::vector<GameRecord> read_kif_games(std::string_view bytes, std::vector<std::string>* notes);
