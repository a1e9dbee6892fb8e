# Image buffer copies and pixel-format conversions of a photo-sized picture against memcpy of the
# same bytes in the same run, and row access on a file-held picture.
add_executable(bench_image_core "${CMAKE_CURRENT_LIST_DIR}/image_core.cpp")
target_link_libraries(bench_image_core PRIVATE image_core benchmark::benchmark)
