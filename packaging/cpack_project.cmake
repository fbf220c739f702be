# Read by cpack as it makes a package. The program looks for its data in the data directory of
# the prefix it was built for; a package of a program built for another prefix than the one the
# package installs under would take whatever that other prefix holds.
if(NOT CPACK_TR8_BUILT_FOR STREQUAL CPACK_PACKAGING_INSTALL_PREFIX)
  message(FATAL_ERROR "the program is built for ${CPACK_TR8_BUILT_FOR}, the package installs under "
    "${CPACK_PACKAGING_INSTALL_PREFIX}: configure the package's build with "
    "-DCMAKE_INSTALL_PREFIX=${CPACK_PACKAGING_INSTALL_PREFIX}")
endif()
