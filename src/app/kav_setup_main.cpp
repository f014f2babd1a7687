// kav-setup DIR [--demo] [--lines N]: lays down a new data directory.
#include <cstdio>

int main(int, char**) {
  std::puts("kav-setup: not built yet");
  return 0;
}
