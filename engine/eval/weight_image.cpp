#include "eval/weight_image.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "files/whole_file.h"


#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#define MURAVO_MAP_WIN32 1
#elif defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define MURAVO_MAP_POSIX 1
#endif

namespace {
enum class Kind { NONE, MAPPED, READ, OWNED };

struct Image {
  unsigned char* bytes = nullptr;
  Kind kind = Kind::NONE;
};
Image current;

// The three sections of a block laid out as fv.bin.
WritableWeights views_of(unsigned char* bytes) {
  return {reinterpret_cast<int16_t*>(bytes),
          reinterpret_cast<int16_t(*)[81][TWO_KING_FEATURES]>(bytes + PAIR_SECTION_BYTES),
          reinterpret_cast<KingAreaEntry*>(bytes + PAIR_SECTION_BYTES + TWO_KING_SECTION_BYTES)};
}

void point_tables_at(unsigned char* bytes) {
  const WritableWeights views = views_of(bytes);
  piece_pair_weights = views.pairs;
  two_king_weights = views.two_king;
  king_area_table = views.king_area;
}

void release(Image& image) {
  if (image.kind == Kind::MAPPED) {
#if defined(MURAVO_MAP_WIN32)
    UnmapViewOfFile(image.bytes);
#elif defined(MURAVO_MAP_POSIX)
    munmap(image.bytes, WEIGHT_FILE_BYTES);
#endif
  } else if (image.kind != Kind::NONE) {
    std::free(image.bytes);
  }
  image = Image{};
}

// Whether any entry of a file's king-area section has a value. An owned block can be
// written after this, so it always counts as in use.
bool king_area_values_present(const Image& image) {
  if (image.kind == Kind::OWNED) return true;
  const KingAreaEntry* table = views_of(image.bytes).king_area;
  for (int32_t i = 0; i < KING_AREA_SLOTS; ++i)
    if (table[i].value != 0) return true;
  return false;
}

void install(Image image) {
  release(current);
  current = image;
  point_tables_at(current.bytes);
  king_area_in_use = king_area_values_present(current) ? 1 : 0;
}

unsigned char* allocate_zeroed() {
  void* bytes = std::calloc(WEIGHT_FILE_BYTES, 1);
  if (!bytes) throw std::bad_alloc();
  return static_cast<unsigned char*>(bytes);
}

// A longer file is most likely not a weight file of this engine: say so, and
// use its first WEIGHT_FILE_BYTES as the format does.
void note_longer_file(const char* path, uint64_t size) {
  if (size > WEIGHT_FILE_BYTES)
    std::fprintf(stderr, "muravo: weight file %s has %llu bytes, expected %llu; the rest is ignored\n",
                 path, static_cast<unsigned long long>(size),
                 static_cast<unsigned long long>(WEIGHT_FILE_BYTES));
}

volatile unsigned touched_sum;  // keeps the reads of touch_pages

// Reads one byte in each 4 KB so that the first searches do not pay the page faults.
[[maybe_unused]] void touch_pages(const unsigned char* bytes) {
  unsigned sum = 0;
  for (uint64_t i = 0; i < WEIGHT_FILE_BYTES; i += 4096) sum += bytes[i];
  touched_sum = sum;
}

#if defined(MURAVO_MAP_POSIX)
// A mapped file that is cut short (rewritten in place) or can no longer be
// read turns the next read of a lost page into SIGBUS: stop with a message
// instead of a bare crash.
extern "C" void weight_file_lost(int) {
  static const char message[] =
      "muravo: the weight file was cut short or became unreadable while in use; stopping\n";
  [[maybe_unused]] const ssize_t written = ::write(2, message, sizeof message - 1);
  ::_exit(1);
}

void stop_cleanly_on_lost_pages() {
  struct sigaction action {};
  action.sa_handler = weight_file_lost;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, nullptr);
}
#endif

// The mapping of the file, or nullptr when the platform or the file does not
// allow one (the reader then does the work and reports what is wrong).
unsigned char* map_file(const char* path) {
#if defined(MURAVO_MAP_POSIX)
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  void* view = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<uint64_t>(st.st_size) >= WEIGHT_FILE_BYTES) {
#ifdef MAP_POPULATE
    view = ::mmap(nullptr, WEIGHT_FILE_BYTES, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
#else
    view = ::mmap(nullptr, WEIGHT_FILE_BYTES, PROT_READ, MAP_PRIVATE, fd, 0);
    if (view != MAP_FAILED) touch_pages(static_cast<unsigned char*>(view));
#endif
  }
  ::close(fd);
  if (view == MAP_FAILED) return nullptr;
  note_longer_file(path, static_cast<uint64_t>(st.st_size));
  stop_cleanly_on_lost_pages();
  return static_cast<unsigned char*>(view);
#elif defined(MURAVO_MAP_WIN32)
  // Windows refuses to truncate a file while a view of it exists, so the
  // tables cannot vanish under the search.
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size;
  void* view = nullptr;
  if (GetFileSizeEx(file, &size) && static_cast<uint64_t>(size.QuadPart) >= WEIGHT_FILE_BYTES) {
    note_longer_file(path, static_cast<uint64_t>(size.QuadPart));
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping) {
      view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(WEIGHT_FILE_BYTES));
      CloseHandle(mapping);  // the view keeps the mapping alive
    }
  }
  CloseHandle(file);
  if (view) touch_pages(static_cast<unsigned char*>(view));
  return static_cast<unsigned char*>(view);
#else
  (void)path;
  return nullptr;
#endif
}

bool read_section(std::FILE* f, unsigned char* out, uint64_t bytes, const char* path) {
  if (std::fread(out, 1, bytes, f) == bytes) return true;
  if (std::ferror(f))
    std::fprintf(stderr, "muravo: cannot read weight file %s: %s\n", path, std::strerror(errno));
  else
    std::fprintf(stderr, "muravo: weight file %s is shorter than %llu bytes\n", path,
                 static_cast<unsigned long long>(WEIGHT_FILE_BYTES));
  return false;
}

// The file read into a new block, its three sections in one bulk read (they
// lie back to back in file and block alike); nullptr (message printed) on any
// failure.
unsigned char* read_file(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    std::fprintf(stderr, "muravo: cannot open weight file %s: %s\n", path, std::strerror(errno));
    return nullptr;
  }
  // A short file is refused before the block is allocated.
  long file_size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long size = std::ftell(f);
    if (size >= 0 && static_cast<unsigned long>(size) < WEIGHT_FILE_BYTES) {
      std::fprintf(stderr, "muravo: weight file %s has %ld bytes, expected %llu\n", path, size,
                   static_cast<unsigned long long>(WEIGHT_FILE_BYTES));
      std::fclose(f);
      return nullptr;
    }
    file_size = size;
  }
  std::rewind(f);
  auto* bytes = static_cast<unsigned char*>(std::malloc(WEIGHT_FILE_BYTES));
  bool ok = bytes != nullptr;
  if (!ok) std::fprintf(stderr, "muravo: no memory for the weights of %s\n", path);
  ok = ok && read_section(f, bytes, WEIGHT_FILE_BYTES, path);
  std::fclose(f);
  if (!ok) {
    std::free(bytes);
    return nullptr;
  }
  if (file_size >= 0) note_longer_file(path, static_cast<uint64_t>(file_size));
  return bytes;
}
}  // namespace

bool install_weight_file(const char* path, bool map) {
  if (unsigned char* view = map ? map_file(path) : nullptr) {
    install({view, Kind::MAPPED});
    return true;
  }
  unsigned char* bytes = read_file(path);
  if (!bytes) return false;
  install({bytes, Kind::READ});
  return true;
}

WritableWeights writable_weights() {
  if (current.kind != Kind::OWNED) install({allocate_zeroed(), Kind::OWNED});
  return views_of(current.bytes);
}

void install_zero_block() { install({allocate_zeroed(), Kind::OWNED}); }

bool save_weight_image(const char* path, std::string* error) {
  if (current.kind == Kind::NONE) {
    *error = "no weights to write";
    return false;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(current.bytes), WEIGHT_FILE_BYTES);
  return write_whole_file(path, bytes, error);
}

const char* weight_image_kind() {
  switch (current.kind) {
    case Kind::MAPPED: return "mapped";
    case Kind::READ: return "read";
    case Kind::OWNED: return "owned";
    case Kind::NONE: break;
  }
  return "none";
}
