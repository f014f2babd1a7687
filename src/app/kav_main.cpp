// kav [DIR]: the general ledger on the data directory DIR.
#include <cstdio>

int main(int, char**) {
  std::puts("KAV: not built yet");
  return 0;
}
