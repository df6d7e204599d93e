// The text book reader: every move it keeps is legal in its position (its ponder move
// after it), the weights given to book.bin stay in 0..1000, and the text written for
// what it read reads back as the same book.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/book_conversion.h"
#include "game/text_book_file.h"
#include "position/make_move.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_init_tables();
  std::vector<std::string> notes;
  const std::vector<TextBookPosition> positions =
      read_text_book(std::string_view(reinterpret_cast<const char*>(data), size), &notes);
  for (const TextBookPosition& p : positions) {
    fuzz_check_position(p.position, "a text book position");
    for (const TextBookMove& m : p.moves) {
      fuzz_require(is_legal_record_move(p.side, p.position, m.move),
                   "a book move is legal in its position");
      if (m.ponder.from == MOVE_NONE) continue;
      Position after = p.position;
      make_move(p.side, after, m.move);
      fuzz_require(is_legal_record_move(1 - p.side, after, m.ponder),
                   "a ponder move is legal after its move");
    }
  }
  std::vector<BookEntry> entries[2];
  book_entries_of_text_book(positions, entries);
  for (const auto& side : entries)
    for (const BookEntry& e : side)
      fuzz_require(e.weight >= 0 && e.weight <= 1000, "weights stay in 0..1000");
  const std::string written = write_text_book(positions);
  std::vector<std::string> again_notes;
  fuzz_require(
      write_text_book(read_text_book(written, &again_notes)) == written && again_notes.empty(),
      "the text written reads back as the same book");
  return 0;
}
