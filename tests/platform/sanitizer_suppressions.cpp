// The font library keeps its configuration for the life of the process and
// frees it at no point the leak checker sees; text tests load it through Qt.
// Only leaks whose allocation passes through that library are let go.
#if defined(SR_SANITIZED)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
