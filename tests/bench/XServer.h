#pragma once

// An X server of the benchmark's own (Xvfb) on a free display, for benchmarks that open real
// windows: started on demand, DISPLAY pointed at it, stopped when the program ends.
namespace bench {

// True when the server runs (started by the first call); DISPLAY then names it.
bool haveDisplay();

}  // namespace bench
