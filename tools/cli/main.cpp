// muravo-tools: developer and data tool. One sub-command per file in tools/cli/.
#include <cstdio>
#include <cstring>

#include "tools/cli/commands.h"

#ifdef MURAVO_MPI
#include <mpi.h>
#endif

namespace {
// Picks a sub-command by name from a fixed table and runs it, its return value becoming the exit
// status of the process. The same table supplies the usage text, so a new entry is both callable
// and listed. In the MPI build the whole dispatch sits between MPI_Init and MPI_Finalize.
struct Command {
  const char* name;
  int (*run)(int argc, char** argv);  // argv[0] is the sub-command name
  const char* usage;
};

// The order here is the order of the usage list. Names must be unique, as the first match wins.
const Command commands[] = {
    {"make-keys", tool_make_keys, "make-keys FILE [--seed N]"},
    {"perft", tool_perft, "perft DEPTH [--check] [--all-forms] [--keys FILE] [--sfen SFEN] [MOVE ...]"},
    {"make-fv", tool_make_fv, "make-fv FILE (--zero | --random SEED) [--keys FILE] [--games FILE]"},
    {"eval", tool_eval, "eval [--fv FILE] [--keys FILE] [MOVE ...]  | eval --bench [--fv FILE] [--keys FILE] GAMES ..."},
    {"search", tool_search, "search DEPTH [--fv FILE] [--keys FILE] [--quiet] [MOVE ...]"},
    {"csa-to-records", tool_csa_to_records, "csa-to-records OUT FILE ...  (FILE: .csa, .kif/.kifu or USI move lines)"},
    {"games-to-usi", tool_games_to_usi, "games-to-usi OUT|- FILE ...  (one 'RESULT<TAB>USI MOVES' line a game)"},
    {"make-book", tool_make_book, "make-book OUT [--keys FILE] [--min-count N] [--text] FILE ...  (--text: a text book)"},
    {"book-dump", tool_book_dump, "book-dump BOOK [--keys FILE] [MOVE ...]"},
    {"book-to-text", tool_book_to_text,
     "book-to-text BOOK OUT [--keys FILE] [--games FILE ...]  (positions from the start and along the games)"},
    {"text-to-book", tool_text_to_book, "text-to-book TEXT OUT [--keys FILE]  (a text book as book.bin)"},
    {"referee", tool_referee, "referee [--keys FILE]  (reads '[sfen SFEN] MOVE ...' lines, answers each)"},
    {"learn", tool_learn, "learn DATA --out FILE [options: run it without DATA for the list]"},
    {"learn-shards", tool_learn_shards, "learn-shards SHARD... --out FILE [options: run it without SHARD for the list]"},
    {"pack-positions", tool_pack_positions, "pack-positions OUT IN ...  (walk positions or labelled games to a shard)"},
    {"check-positions", tool_check_positions, "check-positions FILE ...  (decodes and checks every record of shards)"},
    {"expand-weights", tool_expand_weights,
     "expand-weights OUT [--weights FILE] [--param FILE] [--sums FILE] [--record]"},
    {"mate", tool_mate, "mate [--nodes N] [--ms MS] [--hash MB] [--keys FILE] (--sfen SFEN | --file FILE | MOVE ...)"},
};

int usage() {
  std::fprintf(stderr, "usage: muravo-tools COMMAND ...\n");
  // Goes to stderr, so it does not mix with data a command writes to stdout.
  for (const Command& c : commands) std::fprintf(stderr, "  %s\n", c.usage);
  return 2;
}

int run_command(int argc, char** argv) {
  // Without a command there is no argv[1] to compare.
  if (argc < 2) return usage();
  // Shifts the arguments by one: `muravo-tools perft 3` has argc 3, and the command gets argc 2
  // with "perft" in argv[0] and "3" in argv[1].
  for (const Command& c : commands)
    if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 1, argv + 1);
  std::fprintf(stderr, "muravo-tools: unknown command '%s'\n", argv[1]);
  return usage();
}
}  // namespace

// The MPI build (muravo-tools-mpi) runs as the ranks of a job; learn-shards
// shares its batches among them, the other commands run alike on each.
int main(int argc, char** argv) {
#ifdef MURAVO_MPI
  // Comes before the arguments are read, since MPI may take its own out of argc and argv. It also
  // lets learn-shards find its rank.
  MPI_Init(&argc, &argv);
  // The status is held back so that MPI_Finalize runs first; a command should therefore return and
  // not call exit.
  const int status = run_command(argc, argv);
  MPI_Finalize();
  return status;
#else
  return run_command(argc, argv);
#endif
}
