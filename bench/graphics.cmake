# Canvas fill and copy of a full-HD surface against memcpy in the same run, and short text runs.
add_executable(bench_graphics "${CMAKE_CURRENT_LIST_DIR}/graphics.cpp")
target_link_libraries(bench_graphics PRIVATE platform_graphics benchmark::benchmark)
