// Leak reports the font stack makes on its own: fontconfig keeps font
// patterns for the life of the process, and Pango's font maps hand some out
// without a reference LeakSanitizer can see. A test binary that draws text
// includes this header in exactly one of its files.
#pragma once

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libpango-1.0.so\nleak:libpangoft2-1.0.so\n";
}
