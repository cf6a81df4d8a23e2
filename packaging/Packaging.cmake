# The Debian package of zentavo and zreport: `ninja -C BUILD package` (or
# `cpack -G DEB` in the build folder) packs everything `cmake --install`
# puts in place, under /usr: the programs, every module made by
# zentavo_module() (in LIBDIR/zentavo, where the programs look beside
# themselves), the desktop entry with the zentavo: URL scheme, the AppStream
# metainfo, the manual pages and the copyright file. Its dependencies are
# read from the libraries the programs and modules link (dpkg-shlibdeps), so
# a new module brings its own. tests/package/check.sh checks the package as a
# lab's IT person gets it.
set(ZENTAVO_PACKAGE_MAINTAINER "Zentavo maintainers <maintainers@users.noreply.c-seed-b9458c56.example>"
  CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zentavo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Zentavo authors")
set(CPACK_PACKAGE_CONTACT "${ZENTAVO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "laboratory barcode label printing for clinics")
set(CPACK_PACKAGE_DESCRIPTION "\
Zentavo prints the barcode labels of a clinical laboratory. The clinic's
web system starts it through a zentavo: link that carries one request
(institution, company, patient, sample, tests and printer); zentavo fills
one of its built-in label templates, lays the label out with its own
report engine and prints it without a dialog on the label printer, one
CUPS print job per label. Label printers get the raster their driver
takes (CUPS's Zebra and other label drivers, driverless printers) at their
own resolution; a clinic's shared CUPS server works as well.
.
The package also holds zreport, the report engine's command line for
checking templates, barcodes and report scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The templates ask for Times New Roman; Liberation Serif has its metrics,
# so the labels come out as designed. The rest is read from the libraries.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
# A workstation's own scheduler and CUPS's label drivers; a workstation that
# prints only on a shared server (CUPS_SERVER) does without.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups, desktop-file-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xdg-utils")

set(ZENTAVO_APPLICATIONS_DIR ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications)
foreach(script postinst postrm)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/${script}.in ${CMAKE_BINARY_DIR}/packaging/${script}
    @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  list(APPEND CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/${script})
endforeach()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
