# A long text pasted into a word-wrapped memo, and one character typed into it, at 25,000 to
# 1,600,000 characters, and one typed into a one-line edit holding it, beside "fold -s" wrapping the
# same text at blanks.
add_executable(bench_memo "${CMAKE_CURRENT_LIST_DIR}/memo.cpp")
target_link_libraries(bench_memo PRIVATE platform_stdctrls platform_display benchmark::benchmark)
