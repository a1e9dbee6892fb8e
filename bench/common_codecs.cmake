# Decoding large GIF, BMP and TGA files with the image I/O component against ImageMagick reading the
# same file in the same run.
add_executable(bench_common_codecs "${CMAKE_CURRENT_LIST_DIR}/common_codecs.cpp")
target_link_libraries(bench_common_codecs PRIVATE image_formats benchmark::benchmark)
