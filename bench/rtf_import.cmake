# RTF import: the editor's reader and its text model's import against `unrtf --text` (started as a
# process, output discarded) on the same generated file of 1, 10 and 50 MB; a text file load into
# the model at the same sizes.
add_executable(bench_rtf_import "${CMAKE_CURRENT_LIST_DIR}/rtf_import.cpp")
target_link_libraries(bench_rtf_import PRIVATE editor benchmark::benchmark)
