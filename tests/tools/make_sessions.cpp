// make-sessions DIR N [SEED]: writes N random sessions into DIR, each as
// K.in (the typed input), and K.txt / K.csv where the session starts with a
// students file or an export file: for comparing two builds of the program.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "model/generator.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make-sessions DIR N [SEED]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const long n = std::atol(argv[2]);
  std::mt19937 rng(argc > 3 ? static_cast<unsigned>(std::atol(argv[3])) : 2026u);
  for (long k = 0; k < n; ++k) {
    RandomSession s = k % 4 == 3   ? HostileSession(rng)
                      : k % 4 == 2 ? FileNumbersSession(rng)
                                   : WellFormedSession(rng);
    const std::string base = dir + "/" + std::to_string(k);
    std::ofstream(base + ".in", std::ios::binary) << s.Input();
    if (s.students) std::ofstream(base + ".txt", std::ios::binary) << *s.students;
    if (s.exported) std::ofstream(base + ".csv", std::ios::binary) << *s.exported;
  }
  return 0;
}
