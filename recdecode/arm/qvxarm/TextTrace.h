// The decoder's text trace: time-stamped lines appended to a plain text
// file ("mtrace.txt" in the application folder for trace type 1) when their
// level is below gnTraceLevel. The file is opened only for a line that is
// written, and closed after it. Single-threaded.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

extern FILE* ghTraceFile;
extern int gnTraceLevel;    // 2: levels 0 and 1 are written
extern int gnTracetype;     // 1: the application folder
extern uint32_t gdwSavedLines;  // lines since the last banner

void InitTraceLevel();
void InitializeTrace();
void ShutdownTrace();
void OutputDebugString(int level, const char* text);
int GetTraceLevel();
void SetTraceType(int type);
// A hex and character dump of min(len, max) bytes, 16 to a line, at level 0.
void TRACEBUF(char* data, int len, int max);

// The file of a trace type and the folder of its "kqtrace.ini"; "" when
// the type has no file.
std::string text_trace_path(int type);
std::string text_trace_ini_path(int type);
// Level 2, type 1, no file, no lines counted.
void reset_text_trace_for_testing();
