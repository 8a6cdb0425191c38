# The update history: two writers at once, so under ThreadSanitizer too.
zel_add_test(history_file_test LIBS zel_core LABELS tsan SOURCES core/HistoryFileTest.cpp)
