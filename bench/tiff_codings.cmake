# TIFF decoding: our LZW and Group 4 strip decoders, and whole pages through our reader, against
# libtiff on the same strips and files in one run.
add_executable(bench_tiff_codings "${CMAKE_CURRENT_LIST_DIR}/tiff_codings.cpp")
target_link_libraries(bench_tiff_codings PRIVATE image_formats benchmark::benchmark)
find_package(TIFF)
if(TIFF_FOUND)
    target_link_libraries(bench_tiff_codings PRIVATE TIFF::TIFF)
    target_compile_definitions(bench_tiff_codings PRIVATE HAVE_LIBTIFF=1)
endif()
