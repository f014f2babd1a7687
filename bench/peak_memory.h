// The peak resident memory of this process since the last ResetPeakMemory,
// so that a benchmark can leave out what its own preparation touched and set
// down what the operation it measures holds at its worst.
#pragma once

#include <malloc.h>

#include <fstream>
#include <string>

namespace kav::bench {

// Gives freed memory back to the system, then restarts the kernel's high
// water mark of this process at what it holds now (Linux 4.0 and later).
inline void ResetPeakMemory() {
  ::malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The high water mark in MiB (VmHWM of /proc/self/status); 0 when unknown.
inline double PeakMemoryMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string word; status >> word;) {
    if (word == "VmHWM:") {
      double kib = 0;
      status >> kib;
      return kib / 1024;
    }
  }
  return 0;
}

}  // namespace kav::bench
