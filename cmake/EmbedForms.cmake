# add_form_resources(<target> <files...>)
#
# Builds each text form (*.form) into the program: a generated source registers the file's text
# under its class name, read from the first "object Name: TClass" (or "inherited"/"inline") line,
# or under the file's name when there is none. The generated sources go into <target>_forms, linked
# whole into every program that links <target>, so the registrations cannot be dropped by the linker.
# A target may be named in several calls; each adds its forms.
function(add_form_resources target)
    set(generated "")
    foreach(form IN LISTS ARGN)
        get_filename_component(form_path "${form}" ABSOLUTE)
        get_filename_component(form_name "${form}" NAME)
        get_filename_component(form_base "${form}" NAME_WE)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${form_path}")

        set(class_name "${form_base}")
        file(STRINGS "${form_path}" header_lines LIMIT_COUNT 1 REGEX "^[ \t]*(object|inherited|inline)[ \t]")
        if(header_lines)
            list(GET header_lines 0 header)
            if(header MATCHES ":[ \t]*([A-Za-z_][A-Za-z0-9_]*)")
                set(class_name "${CMAKE_MATCH_1}")
            elseif(header MATCHES "^[ \t]*[a-z]+[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
                set(class_name "${CMAKE_MATCH_1}")
            endif()
        endif()

        # Bytes as a hexadecimal array: no escaping questions whatever the form holds.
        file(READ "${form_path}" hex HEX)
        string(LENGTH "${hex}" hex_length)
        math(EXPR size "${hex_length} / 2")
        string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
        string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)"
               "\\1\n" bytes "${bytes}")
        string(MAKE_C_IDENTIFIER "${class_name}" symbol)

        set(out "${CMAKE_CURRENT_BINARY_DIR}/forms/${form_base}_form.cpp")
        file(CONFIGURE OUTPUT "${out}" @ONLY CONTENT
"// Generated from @form_name@: do not edit.
#include \"platform/core/form_resources.h\"

namespace {
// Unsigned: a form may hold UTF-8 text, bytes above 127.
const unsigned char Text[] = {
@bytes@0};
struct Registrar {
    Registrar() {
        RegisterFormResource(\"@class_name@\", \"@form_name@\", reinterpret_cast<const char *>(Text), @size@);
    }
} registrar_@symbol@;
} // namespace
")
        list(APPEND generated "${out}")
    endforeach()

    # Several folders' engineers may each append their own call for one target: later calls add
    # their forms to the library the first call made.
    if(TARGET ${target}_forms)
        target_sources(${target}_forms PRIVATE ${generated})
        return()
    endif()
    add_library(${target}_forms STATIC ${generated})
    target_link_libraries(${target}_forms PUBLIC platform_core)
    get_target_property(target_type ${target} TYPE)
    if(target_type STREQUAL "INTERFACE_LIBRARY")
        target_link_libraries(${target} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}_forms>")
    else()
        target_link_libraries(${target} PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}_forms>")
    endif()
endfunction()
