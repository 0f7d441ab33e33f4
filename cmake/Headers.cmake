# A library's include path holds its own public headers and nothing else, so that a target can
# include only what the libraries it links export: a window that has not linked host/browser cannot
# include it by accident. The headers are linked (not copied) into a folder of the library's
# own in the build tree, at their paths from the source root ("host/forms/forms.h"), and that
# folder is the library's public include directory.
#
#   quenzar1_public_headers(TARGET header...)    headers relative to the current source dir

# The tree's root, also when the including project is not the tree's own (tests/fuzz).
get_filename_component(QUENZAR1_TREE ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)

function(quenzar1_public_headers target)
    set(root ${PROJECT_BINARY_DIR}/include/${target})
    foreach(header IN LISTS ARGN)
        get_filename_component(source ${header} ABSOLUTE)
        file(RELATIVE_PATH path ${QUENZAR1_TREE} ${source})
        get_filename_component(folder ${root}/${path} DIRECTORY)
        file(MAKE_DIRECTORY ${folder})
        file(CREATE_LINK ${source} ${root}/${path} SYMBOLIC)
        list(APPEND paths ${root}/${path})
    endforeach()
    # A header removed from the list must not stay includable.
    file(GLOB_RECURSE present LIST_DIRECTORIES false ${root}/*)
    foreach(link IN LISTS present)
        if(NOT link IN_LIST paths)
            file(REMOVE ${link})
        endif()
    endforeach()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${root}>)
    else()
        target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
    endif()
endfunction()
