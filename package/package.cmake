# The Debian package: the programs (stripped), dlrdemo and the sample, the
# manual pages, the copyright file and the Debian changelog, installed under
# /usr. The runtime dependencies are what dpkg-shlibdeps finds in the
# programs (libc6; the C++ runtime is linked in), and libarchive13, which
# DLRSCAN loads for archives. make package builds it in build-release/.
set(DLR_PACKAGE_NAME disklore-utilities)
# The one field a distributor sets; the placeholder is no real address.
set(DLR_PACKAGE_MAINTAINER "DISKLORE utilities developers <maintainers@disklore.invalid>"
    CACHE STRING "The package's Maintainer field, also the signature of its changelog entry")
# The package's version: the suite's, then the Debian revision of its
# packaging (a package with one is not native: its changelog is
# changelog.Debian.gz).
set(DLR_PACKAGE_RELEASE 1)
set(DLR_PACKAGE_VERSION ${PROJECT_VERSION}-${DLR_PACKAGE_RELEASE})
set(DLR_PACKAGE_DOC ${CMAKE_INSTALL_DATADIR}/doc/${DLR_PACKAGE_NAME})

install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${DLR_PACKAGE_DOC})

# The changelog's first entry takes the package's version and its
# maintainer from the build (for a new release, write the version of that
# entry out and add the new one above it); compressed with gzip -9n, as
# Debian keeps changelogs.
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${changelog} @ONLY)
find_program(DLR_GZIP gzip)
if(DLR_GZIP)
  add_custom_command(OUTPUT ${changelog}.gz
    COMMAND ${CMAKE_COMMAND} -DGZIP=${DLR_GZIP} -DIN=${changelog} -DOUT=${changelog}.gz
            -P ${CMAKE_SOURCE_DIR}/man/gzip.cmake
    DEPENDS ${changelog} ${CMAKE_SOURCE_DIR}/man/gzip.cmake
    COMMENT "Compressing the Debian changelog" VERBATIM)
  add_custom_target(changelog ALL DEPENDS ${changelog}.gz)
  string(APPEND changelog .gz)
endif()
install(FILES ${changelog} DESTINATION ${DLR_PACKAGE_DOC})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${DLR_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${DLR_PACKAGE_RELEASE})
set(CPACK_PACKAGE_CONTACT ${DLR_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue floppy disks and list, annotate, merge and search DISKLORE catalogues")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${CMAKE_CURRENT_LIST_DIR}/description)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# DLRSCAN loads libarchive when it meets an archive, so dpkg-shlibdeps does
# not see it (the package of its soname was renamed in Debian 13).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libarchive13 | libarchive13t64")
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/demo/")
include(CPack)
