// Sub-commands of muravo-tools; each returns the process exit status.
#pragma once

// Gives the sub-commands one common signature, in the manner of main. Those such as book-dump and
// check-positions take their operands from argv[1] on, so argv[0] must be filled, and return 2 for
// wrong usage, 1 for a failure and 0 otherwise.
int tool_make_keys(int argc, char** argv);
int tool_perft(int argc, char** argv);
int tool_make_fv(int argc, char** argv);
int tool_eval(int argc, char** argv);
int tool_search(int argc, char** argv);
int tool_csa_to_records(int argc, char** argv);
int tool_games_to_usi(int argc, char** argv);
int tool_make_book(int argc, char** argv);
int tool_book_dump(int argc, char** argv);
int tool_book_to_text(int argc, char** argv);
int tool_text_to_book(int argc, char** argv);
int tool_learn(int argc, char** argv);
int tool_learn_shards(int argc, char** argv);
int tool_pack_positions(int argc, char** argv);
int tool_check_positions(int argc, char** argv);
int tool_expand_weights(int argc, char** argv);
int tool_mate(int argc, char** argv);
int tool_referee(int argc, char** argv);

