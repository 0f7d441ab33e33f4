# The program's identity, in one place: its title here and its version in project(). Everything
# else (the forms runtime's App object, Qt's application name and version, the Windows version
# resource) reads them from the generated app/version.h; the .deb's changelog is checked against
# the version when the package is made.
set(QUENZAR1_TITLE "Quenzar1")

# The Windows file version of a program of this kind is Major.Minor.0.Revision, its text
# Major.Minor with two digits.Revision with four: 0.0.1 is 0.0.0.1, "0.00.0001".
string(REPLACE "." ";" _version "${PROJECT_VERSION}")
list(GET _version 0 QUENZAR1_VERSION_MAJOR)
list(GET _version 1 QUENZAR1_VERSION_MINOR)
list(GET _version 2 QUENZAR1_VERSION_REVISION)
set(QUENZAR1_FILE_VERSION
    "${QUENZAR1_VERSION_MAJOR},${QUENZAR1_VERSION_MINOR},0,${QUENZAR1_VERSION_REVISION}")
string(LENGTH "${QUENZAR1_VERSION_MINOR}" _length)
math(EXPR _pad "2 - ${_length}")
string(REPEAT "0" ${_pad} _minor)
string(LENGTH "${QUENZAR1_VERSION_REVISION}" _length)
math(EXPR _pad "4 - ${_length}")
string(REPEAT "0" ${_pad} _revision)
set(QUENZAR1_FILE_VERSION_TEXT
    "${QUENZAR1_VERSION_MAJOR}.${_minor}${QUENZAR1_VERSION_MINOR}.${_revision}${QUENZAR1_VERSION_REVISION}")

configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in
    ${PROJECT_BINARY_DIR}/include/quenzar1_version/app/version.h @ONLY)
add_library(quenzar1_version INTERFACE)
target_include_directories(quenzar1_version INTERFACE ${PROJECT_BINARY_DIR}/include/quenzar1_version)
