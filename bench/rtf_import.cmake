# RTF import: the editor's reader against `unrtf --text` (started as a process, output discarded) on
# the same generated file of 1, 3 and 10 MB.
add_executable(bench_rtf_import "${CMAKE_CURRENT_LIST_DIR}/rtf_import.cpp")
target_link_libraries(bench_rtf_import PRIVATE editor benchmark::benchmark)
