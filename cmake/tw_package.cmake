# Packages, made by CPack from the install rules. What every package shares comes first;
# each generator adds its own settings below (Linux: a .deb, see scripts/build-deb.sh).
set(CPACK_PACKAGE_NAME tidewell)
set(CPACK_PACKAGE_VENDOR "The Tidewell developers")
set(CPACK_PACKAGE_CONTACT "The Tidewell developers <tidewell@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "free disk space and remove traces of use, under review")
set(CPACK_PACKAGE_DESCRIPTION
    "Tidewell searches the ticked drives of a Windows system for junk files by
configurable masks, collects the cookies, cache and history of five web
browsers and the contents of system locations such as the temporary folders,
shows everything it found for review, and deletes what the user ticks:
plainly, into the trash, or by shredding.

On Linux it works on a Windows system laid out as a Wine prefix. The package
holds the desktop app tidewell and the console front end tidewell-cli.")
set(CPACK_PACKAGE_HOMEPAGE_URL https://github.com/tidewell/tidewell)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

if(NOT WIN32)
  set(CPACK_GENERATOR DEB)
  # The folders the manual pages name are those of the configured prefix.
  set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # Debian's documentation: a copyright file in place of LICENSE, the changelog, and
  # manual pages compressed.
  set(CPACK_TW_DEBIAN_DIR ${CMAKE_SOURCE_DIR}/data/debian)
  set(CPACK_TW_VERSION ${PROJECT_VERSION})
  set(CPACK_TW_PROGRAMDIR ${TW_INSTALL_PROGRAMDIR})
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/tw_deb_docs.cmake)
else()
  # Windows: a zip of the program folder, one for each processor.
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(_tw_arch x86_64)
  else()
    set(_tw_arch i686)
  endif()
  set(CPACK_PACKAGE_FILE_NAME tidewell-${PROJECT_VERSION}-windows-${_tw_arch})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()

include(CPack)
