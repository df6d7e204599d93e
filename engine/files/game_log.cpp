/*
 * Writes the logs by opening, appending and closing on each call, so no file handle is held
 * between calls. create_game_log chooses the path in game_log_path that later append_game_log
 * calls use, while log_board writes to one fixed file.
 */
#include "files/game_log.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

char game_log_path[64] = "./log/0.log";

namespace {
constexpr const char* BOARD_LOG_PATH = "./log/log2.txt";

// Opens a file under ./log, creating the directory when it is missing.
std::FILE* open_log(const char* path, const char* mode) {
  std::FILE* f = std::fopen(path, mode);
  if (f != nullptr) return f;
  std::error_code error;
  // The error code only keeps this from throwing; whether the log is usable is decided by the
  // second fopen.
  std::filesystem::create_directory("log", error);
  return std::fopen(path, mode);
}
}  // namespace

void create_game_log(uint32_t tick) {
  // The longest name, "./log/-2147483648.log", has 21 characters and fits the buffer.
  std::snprintf(game_log_path, sizeof game_log_path, "./log/%d.log", static_cast<int>(tick));
  if (std::FILE* f = open_log(game_log_path, "w")) std::fclose(f);
}

void append_game_log(const char* line) {
  std::FILE* f = open_log(game_log_path, "a");
  if (f == nullptr) return;
  std::fprintf(f, "%s\n", line);
  std::fclose(f);
}

void log_board(const Position& p) {
  std::FILE* f = open_log(BOARD_LOG_PATH, "a");
  if (f == nullptr) return;
  std::fprintf(f, "--------------------------------\n");
  for (int rank = 0; rank < 9; ++rank) {
    for (int file = 0; file < 9; ++file) {
      int code = p.board[rank * 9 + file];
      std::fprintf(f, "%+d", code);
      // Pads "+5" to the three characters of "-14", so the columns line up.
      if (std::abs(code) < 10) std::fputc(' ', f);
      std::fputc(',', f);
    }
    std::fputc('\n', f);
  }
  for (int side = 0; side < 2; ++side) {
    for (int slot = 0; slot < 7; ++slot) std::fprintf(f, "%d, ", p.hands[side * 7 + slot]);
    std::fputc('\n', f);
  }
  std::fclose(f);
}
