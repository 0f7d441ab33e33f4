# The warnings every target of the tree is built with. CI (CI set in the environment when the
# build is configured) turns them into errors, so a warning cannot land; a developer's own
# build keeps going and shows them.
option(QUENZAR1_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" "$ENV{CI}")

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(-Wall -Wextra -Wpedantic -Wshadow)
    if(QUENZAR1_WARNINGS_AS_ERRORS)
        add_compile_options(-Werror)
    endif()
endif()
