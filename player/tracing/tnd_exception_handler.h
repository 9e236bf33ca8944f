// Writes a fatal signal and the call stack into the trace file before the
// process dies: abort, illegal instruction, segmentation fault,
// floating-point exception, bus error and broken pipe. The handler is
// async-signal-safe: no lock is waited for, nothing is allocated, output
// goes out with write(2) only.
#pragma once

namespace tndtrace {

class TndExceptionHandler {
 public:
  // Routes the six signals to signalHandler. Prepares, beforehand, what the
  // handler cannot make safely itself (a scratch descriptor for the symbol
  // texts, the unwinder's first use).
  static void installSignalHandler();
  // Sets the six signals back to their default action.
  static void removeSignalHandler();

  // Restores the defaults, writes "signalHandler(), sig = N", one
  // "stack TEXT, sigid = N" record per frame (at most 128) and the closing
  // record, then delivers the signal again so the process ends by it even
  // when it was raised rather than caused by a fault.
  static void signalHandler(int sig);
};

}  // namespace tndtrace
