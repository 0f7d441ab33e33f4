# The registry reader: plain C++ without Qt, and so the one part of the program that is also
# built for Windows, where it reads through advapi32 and its cases run under Wine. Included
# before the top level stops for Windows builds, so it must not need Qt.

include(Headers)
set(_registry_dir ${QUENZAR1_TREE})

add_library(quenzar1_registry STATIC
    ${_registry_dir}/host/registry/registry.h
    ${_registry_dir}/host/registry/registry_memory.h
    ${_registry_dir}/host/registry/registry_memory.cpp
    ${_registry_dir}/about/getkeyvalue.h ${_registry_dir}/about/getkeyvalue.cpp
)
if(WIN32)
    target_sources(quenzar1_registry PRIVATE ${_registry_dir}/host/registry/registry_win32.cpp)
    target_link_libraries(quenzar1_registry PRIVATE advapi32)
else()
    target_sources(quenzar1_registry PRIVATE ${_registry_dir}/host/registry/registry_portable.cpp)
endif()
quenzar1_public_headers(quenzar1_registry
    ${_registry_dir}/host/registry/registry.h
    ${_registry_dir}/host/registry/registry_memory.h
    ${_registry_dir}/about/getkeyvalue.h
)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(quenzar1_registry PRIVATE -Wconversion)
endif()

if(WIN32)
    # The program file's version resource, compiled here so that every Windows build proves it.
    enable_language(RC)
    add_library(quenzar1_version_resource OBJECT ${_registry_dir}/resources/quenzar1.rc)
    target_link_libraries(quenzar1_version_resource PRIVATE quenzar1_version)

    # The native build reaches tests/registry through tests/; this one stops before that.
    if(BUILD_TESTING)
        add_subdirectory(${_registry_dir}/tests/registry ${CMAKE_BINARY_DIR}/tests/registry)
    endif()
endif()
