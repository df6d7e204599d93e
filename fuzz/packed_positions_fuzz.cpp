// Position shards and packed records: the reader refuses what is malformed
// with a reason; every record it hands out either is refused with a reason or
// unpacks to a position that keeps the position check and packs again to the
// same bytes. The input's last 40 bytes are also unpacked directly, so a
// record is tried even when the header around it is spoiled.
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tools/learn/packed_position.h"
#include "tools/learn/position_shard.h"

namespace {
void check_record(const PackedPosition& packed) {
  LabelledPositionRecord r;
  std::string error;
  if (!unpack_position(packed, &r, &error)) {
    fuzz_require(!error.empty(), "a refused record gave no reason");
    return;
  }
  fuzz_check_position(r.position, "an unpacked record");
  fuzz_require(legal_position_fault(r.position, r.side) == nullptr, "an unpacked record is legal");
  PackedPosition again;
  fuzz_require(pack_position(r, &again, &error), "an unpacked record packs again");
  fuzz_require(std::memcmp(again.bytes, packed.bytes, sizeof packed.bytes) == 0, "one encoding per record");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_init_tables();
  if (size >= sizeof(PackedPosition)) {
    PackedPosition packed;
    std::memcpy(packed.bytes, data + size - sizeof packed.bytes, sizeof packed.bytes);
    check_record(packed);
  }
  PositionShardReader reader;
  std::string error;
  if (!reader.open(fuzz_file(data, size), &error)) {
    fuzz_require(!error.empty(), "a refused shard gave no reason");
    return 0;
  }
  PackedPosition packed;
  ShardRead got;
  while ((got = reader.next(&packed, &error)) == ShardRead::RECORD) check_record(packed);
  fuzz_require(got == ShardRead::END && reader.read() == reader.count(), "an accepted shard reads to its count");
  return 0;
}
