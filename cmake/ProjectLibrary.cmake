# add_project_library(<name> [DEPS libs...] [PRIVATE_DEPS libs...] [TEST_DEPS libs...])
#
# One static library per folder: every .cpp below the folder except tests/ and fuzz/.
# tests/*.cpp become <name>_tests (GoogleTest, each case registered in CTest);
# fuzz/*.cpp become one libFuzzer target each when ENABLE_FUZZ is on, else a replay test each.
# A folder with no sources yet becomes an interface library so dependants still link.
function(add_project_library name)
    cmake_parse_arguments(A "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS;EXCLUDE" ${ARGN})
    # Matched on paths inside the folder, so that a checkout under a folder named "tests" or "fuzz" still builds.
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    list(FILTER srcs EXCLUDE REGEX "(^|/)(tests|fuzz)/")
    list(TRANSFORM srcs PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
    # A sub-folder with a CMakeLists.txt of its own is a library of its own.
    file(GLOB_RECURSE sub_lists CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
    foreach(sub IN LISTS sub_lists)
        get_filename_component(sub_dir "${sub}" DIRECTORY)
        list(FILTER srcs EXCLUDE REGEX "^${sub_dir}/")
    endforeach()
    foreach(ex IN LISTS A_EXCLUDE)
        list(REMOVE_ITEM srcs "${CMAKE_CURRENT_SOURCE_DIR}/${ex}")
    endforeach()
    if(srcs)
        add_library(${name} STATIC ${srcs})
        target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
        target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
        target_link_libraries(${name} INTERFACE ${A_DEPS})
    endif()

    if(BUILD_TESTING)
        file(GLOB test_srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
        if(test_srcs)
            add_executable(${name}_tests ${test_srcs})
            # Every folder's tests share the test-support library (scratch folders, damaged copies, loopback servers).
            target_link_libraries(${name}_tests PRIVATE ${name} ${A_TEST_DEPS} platform_testing GTest::gmock
                                  GTest::gtest_main Threads::Threads)
            target_compile_definitions(${name}_tests PRIVATE
                TEST_CORPORA_DIR="${TEST_CORPORA_DIR}"
                TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
                TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
            # GCC 12 at -O2 reports impossible overlaps in inlined std::string concatenation and assignment
            # (-Wrestrict false positives); tests build their expected texts that way throughout.
            if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
                target_compile_options(${name}_tests PRIVATE -Wno-restrict)
            endif()
            gtest_discover_tests(${name}_tests
                WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
                DISCOVERY_TIMEOUT 60
                PROPERTIES TIMEOUT 300 SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
        endif()
    endif()

    file(GLOB fuzz_srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp")
    if(ENABLE_FUZZ)
        foreach(f IN LISTS fuzz_srcs)
            get_filename_component(fname "${f}" NAME_WE)
            add_executable(fuzz_${fname} "${f}")
            target_link_libraries(fuzz_${fname} PRIVATE ${name} ${A_TEST_DEPS} platform_testing)
            target_link_options(fuzz_${fname} PRIVATE -fsanitize=fuzzer)
        endforeach()
    elseif(BUILD_TESTING)
        # Without libFuzzer every target replays its seeds (fuzz/seeds/<target>/, required) and saved
        # reproducers (fuzz/reproducers/<target>/) as a test of its own.
        foreach(f IN LISTS fuzz_srcs)
            get_filename_component(fname "${f}" NAME_WE)
            add_executable(fuzz_replay_${fname} "${f}")
            target_link_libraries(fuzz_replay_${fname} PRIVATE ${name} ${A_TEST_DEPS} platform_testing fuzz_replay_main)
            add_test(NAME FuzzReplay.${fname}
                     COMMAND fuzz_replay_${fname} --require "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds/${fname}"
                             "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/reproducers/${fname}")
            set_tests_properties(FuzzReplay.${fname} PROPERTIES TIMEOUT 120)
        endforeach()
    endif()
endfunction()
