# The installed layout and the .deb built from it.
#
# The program finds its help pages, its start and search pages and its own file (for Browser
# Window) beside itself, so its folder is installed whole under lib/quenzar1 and bin/ only holds
# a link to it. Qt resolves the link (applicationDirPath reads /proc/self/exe), so a program
# started through bin/quenzar1 still sees lib/quenzar1 as its folder.

set(QUENZAR1_INSTALL_APP_DIR lib/quenzar1)
set(QUENZAR1_INSTALL_DOC_DIR share/doc/quenzar1)

# A umask of 027 or 077 at install time must not leave folders the users cannot enter.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# qt_standard_project_setup() gives installed programs an $ORIGIN runpath for a bundled Qt; this
# one runs on the system's Qt, and nothing beside it may shadow those libraries.
set_target_properties(quenzar1 PROPERTIES INSTALL_RPATH "")
install(TARGETS quenzar1 RUNTIME DESTINATION ${QUENZAR1_INSTALL_APP_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/help ${PROJECT_SOURCE_DIR}/pages
    DESTINATION ${QUENZAR1_INSTALL_APP_DIR})

# Relative, so the installed tree works wherever it is unpacked (a staging folder, DESTDIR, a
# prefix moved after install). file(INSTALL) copies a link as a link.
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/install)
file(CREATE_LINK ../${QUENZAR1_INSTALL_APP_DIR}/quenzar1 ${PROJECT_BINARY_DIR}/install/quenzar1
    SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/install/quenzar1 DESTINATION bin)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/quenzar1.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/quenzar1.svg
    DESTINATION share/icons/hicolor/scalable/apps)
# A menu or a taskbar that draws no SVG, or one that wants a picture drawn for its size, takes
# one of these (rendered from the SVG at build time, resources/CMakeLists.txt).
foreach(size IN LISTS QUENZAR1_THEME_ICON_SIZES)
    install(FILES ${QUENZAR1_THEME_ICON_DIR}/quenzar1-${size}.png
        DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME quenzar1.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.example.quenzar1.metainfo.xml
    DESTINATION share/metainfo)
# Debian's manual pages are compressed as far as gzip goes, with no name or time in the header,
# so that the same page always gives the same file.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/install/quenzar1.1.gz
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/quenzar1.1
        > ${PROJECT_BINARY_DIR}/install/quenzar1.1.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/quenzar1.1
    COMMENT "Compressing the manual page")
add_custom_target(quenzar1_manual ALL DEPENDS ${PROJECT_BINARY_DIR}/install/quenzar1.1.gz)
install(FILES ${PROJECT_BINARY_DIR}/install/quenzar1.1.gz DESTINATION share/man/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
    DESTINATION ${QUENZAR1_INSTALL_DOC_DIR})

# The .deb: the layout above under /usr (the DEB generator's own prefix).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quenzar1)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quenzar1 developers")
set(CPACK_PACKAGE_CONTACT "The Quenzar1 developers <dev@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small desktop web browser")
# Debian shows the description on 80-column terminals: lines of at most 79 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Quenzar1 is a small desktop web-browser shell: one main window with a menu\n"
    "bar, a toolbar, an address box, a page area built on Qt WebEngine and a\n"
    "status line that follows each load, plus a few small secondary windows and\n"
    "its own help pages.")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
# Depends: the libraries' packages, and the engine's helper process, which draws every page and
# which no library the program links against names (packaging/deb-depends.cmake).
set(CPACK_QUENZAR1_ENGINE_HELPER libqt6webenginecore6-bin)
set(CPACK_QUENZAR1_QT_VERSION ${Qt6_VERSION})
# On a Wayland desktop the program runs as a Wayland client with Qt's Wayland platform; without
# it, through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/deb-docs.cmake
    ${PROJECT_SOURCE_DIR}/packaging/deb-depends.cmake)

# A source package carries the sources, never a build folder.
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/\\\\.cache/")

include(CPack)
