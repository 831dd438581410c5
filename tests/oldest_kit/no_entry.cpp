// A library that exports something, but no `main`.
#if defined(_WIN32)
#define EXPORT
#else
#define EXPORT __attribute__((visibility("default")))
#endif

extern "C" EXPORT int gen1_no_entry() { return 0; }
