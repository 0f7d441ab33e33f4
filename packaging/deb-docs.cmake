# Run by CPack in its staging folder just before the .deb is made. Debian wants every package's
# doc folder to hold a machine-readable copyright file and a gzipped changelog; an install to a
# prefix has no use for them, so only the package gets them.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

set(doc_dir ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/quenzar1)
set(source_dir ${CMAKE_CURRENT_LIST_DIR})

# A version bump without a changelog entry would ship a package whose changelog describes an
# older release.
file(STRINGS ${source_dir}/changelog top LIMIT_COUNT 1)
if(NOT top MATCHES "^quenzar1 \\(${CPACK_PACKAGE_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog does not start with an entry for "
        "${CPACK_PACKAGE_VERSION}: ${top}")
endif()

# file(COPY), not file(INSTALL): CPack still has DESTDIR set to the staging folder here.
file(COPY ${source_dir}/copyright ${source_dir}/changelog DESTINATION ${doc_dir}
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# -9: what Debian asks of doc files; -n: no name or time stamp, so the same sources give the
# same package.
execute_process(COMMAND gzip -9nf ${doc_dir}/changelog RESULT_VARIABLE gzip_result)
if(NOT gzip_result EQUAL 0)
    message(FATAL_ERROR "gzip ${doc_dir}/changelog failed: ${gzip_result}")
endif()
