// The trace bundle's writer: one trace file per process, one record per
// call, appended under one process-wide lock. The bundle's exported
// functions (tndtrace_exports.cc) are thin wrappers over these; tests link
// this library directly and drive it through Load/ResetForTesting.
#pragma once

#include <cstdarg>
#include <string>

namespace tndtrace {

// Where the trace file goes and which process switches debug records on.
// Production always uses the defaults; tests point them elsewhere.
struct Settings {
  std::string folder = "/tmp/";        // ends with '/'
  std::string tracer_name = "tndtracer";
  bool announce = true;                // post and answer the file-name notifications
};

// The bundle's load step: decide debug mode, trim older files, create the
// trace file, announce it and install the crash handler.
void Load(const Settings& settings = Settings());
// The load step of a component that keeps one fixed trace file: decide
// debug mode, then create or truncate the file at path (mode 0600, never
// through a link, only a regular file of ours) and write its header. No
// history clean-up, announcement or crash handler. False without a file.
bool LoadFixedFile(const std::string& path, const std::string& tracer_name = "tndtracer");
// Closes the trace file (process exit).
void Close();
// Closes the file, removes the crash handler and the announcer, and forgets
// every decision of Load, so a test can load again.
void ResetForTesting();

// Answers: 1 written, 0 suppressed (debug outside debug mode), -1 no trace
// file, -2 short write (the file is then closed for good), -3 no format,
// -4 lock failure.
int TNDTRACE(int level, const char* module, const char* submodule, const char* format,
             va_list args);
int TNDTRACERAW(int level, const char* module, const char* submodule, const char* text);
int MacErrorTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The load steps, callable one by one.
bool tndtra_is_debugmode(const std::string& tracer_name);
void tndtra_delete_histroy_files(const std::string& folder);
// Returns the open descriptor or -1; on success path holds the file's path.
int tndtra_create_tracefile(const Settings& settings, std::string* path);

// State for tests and the crash handler.
bool IsDebugMode();
std::string CurrentTraceFilePath();  // "" without a file

// Tests: hold the trace lock, as a thread that faults inside a write would.
void LockForTesting();
void UnlockForTesting();

// For the crash handler only: writes one error record without waiting for
// the lock (tried once; without it the write goes straight to the file,
// which is opened for appending). Async-signal-safe.
void WriteRecordFromSignalHandler(int level, const char* module, const char* text);

}  // namespace tndtrace
