// The answer of the standard USI mode to "go".
#pragma once
#include <string>

// The move (or "resign") and the reply the best line expects ("" when it has none).
struct ThinkAnswer {
  std::string move;
  std::string ponder;
};
