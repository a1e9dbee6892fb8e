# The editor's text model: loading a large text, a typed character and its undo, a literal search;
# beside a plain vector of lines and memmem over the same bytes.
add_executable(bench_editor "${CMAKE_CURRENT_LIST_DIR}/editor.cpp")
target_link_libraries(bench_editor PRIVATE editor benchmark::benchmark)
