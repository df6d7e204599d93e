// The benchmark's game list records2.csa: two lines per game, the second holding the
// moves as six-character tokens ("7776FU", "0055KA": origin or 00 for a drop,
// destination, CSA name of the piece after the move).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "position/move.h"

// Games the benchmark reads at most.
constexpr int BENCH_RECORD_LIMIT = 30000;

// One game: its moves from the start position with from, to and promote set (a move of
// an already promoted piece carries promote 1, which make_move treats as no change).
// Empty for a game that was not read or was skipped.
struct BenchRecord {
  std::vector<Move> moves;
};

// Fills records[0 ..] with the games of `file`, at most `limit`, and closes the file.
// Returns the number of games read (skipped games included: they stay empty, with a
// message on stderr). A game is skipped when its moves line is not a whole number of
// well-formed tokens; decoded squares are always 0..80.
int read_csa_records(BenchRecord* records, int limit, std::FILE* file);

// Decodes one moves line (line feed and carriage return already removed). Returns false
// with the reason in `error` when a token is malformed.
bool decode_record_line(std::string_view line, std::vector<Move>* moves, std::string* error);

// Piece type 1..14 of a two-letter CSA name ("FU" .. "RY"), 0 for any other text.
int csa_piece_type(char first, char second);

// Decodes one six-character token into from/to/promote of `m` (promote 1 whenever the
// name is a promoted piece) and the type the name gives in `type_after`. Returns false
// when the token is malformed; the squares are then not set.
bool decode_record_token(std::string_view token, Move* m, int* type_after);

// The six-character token of `m`; m.piece must hold the moving piece's code for a board
// move. Returns an empty text for MOVE_NONE or a move off the board.
std::string record_token(const Move& m);
