extern const char kGpcTraceModule[] = "GPCExt";
