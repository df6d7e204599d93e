// Program entry: "CUI..." as first argument runs the benchmark, otherwise USI.
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::string line;
  int c;
  // Placeholder handshake until the command loop lands.
  while (true) {
    line.clear();
    while ((c = std::getchar()) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "usi") std::printf("id name Muravo\nid author Muravo\nusiok\n");
    else if (line == "isready") std::printf("readyok\n");
    else if (line == "quit" || c == EOF) return 0;
    std::fflush(stdout);
  }
}
