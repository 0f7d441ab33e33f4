# Run by CPack in its staging folder just before the .deb is made: the package's Depends. Those of
# the libraries the program links against come from dpkg-shlibdeps; the engine's helper process,
# which the program starts but links against nothing of, is named once, at the version the
# program was built with. (Debian 12's symbols file of libQt6WebEngineCore names the helper as
# well, at an older version; dpkg-shlibdeps is told to leave it out.)
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

set(program ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/lib/quenzar1/quenzar1)
# dpkg-shlibdeps wants a debian/control beside it; an empty one in a folder of its own, so that
# nothing of it lands in the package.
set(work ${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps)
file(REMOVE_RECURSE ${work})
file(WRITE ${work}/debian/control "")
execute_process(COMMAND dpkg-shlibdeps -O -x${CPACK_QUENZAR1_ENGINE_HELPER} ${program}
    WORKING_DIRECTORY ${work}
    OUTPUT_VARIABLE shlibdeps RESULT_VARIABLE result ERROR_VARIABLE errors)
file(REMOVE_RECURSE ${work})
if(NOT result EQUAL 0 OR NOT shlibdeps MATCHES "shlibs:Depends=")
    message(FATAL_ERROR "dpkg-shlibdeps failed (${result}): ${errors}")
endif()
string(REGEX REPLACE "^.*shlibs:Depends=" "" libraries "${shlibdeps}")
string(STRIP "${libraries}" libraries)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "${libraries}, ${CPACK_QUENZAR1_ENGINE_HELPER} (>= ${CPACK_QUENZAR1_QT_VERSION})")
