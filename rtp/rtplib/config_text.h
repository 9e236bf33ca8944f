// The two line helpers of the INI-style configuration readers, one static
// library that every reader links (the RTP library's configuration and the
// recorded T.120 decoder's profiles). Blanks are space, tab, CR and LF.
#pragma once

// Skips leading blanks (the answer points into text) and cuts trailing
// ones in place.
char* trim_string(char* text);
// True when the first character other than a blank is "#".
bool is_comment_line(const char* text);
