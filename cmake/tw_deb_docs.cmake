# Run by CPack on the staged install of the .deb, before it is packed: Debian keeps the
# licence in /usr/share/common-licenses and wants a copyright file and a changelog in
# the package's documentation folder, and compressed manual pages.
set(_root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(_doc ${_root}/share/doc/tidewell)
if(NOT IS_DIRECTORY ${_doc})
  message(FATAL_ERROR "no documentation folder in the staged package: ${_doc}")
endif()

file(STRINGS ${CPACK_TW_DEBIAN_DIR}/changelog _first LIMIT_COUNT 1)
if(NOT _first MATCHES "^tidewell \\(${CPACK_TW_VERSION}\\) ")
  message(FATAL_ERROR "data/debian/changelog does not begin with version ${CPACK_TW_VERSION}")
endif()

file(REMOVE ${_doc}/LICENSE)
file(COPY_FILE ${CPACK_TW_DEBIAN_DIR}/copyright ${_doc}/copyright)
find_program(_gzip gzip REQUIRED)
# -n: no name or time stamp, so the same sources give the same package.
function(tw_gzip source target)
  execute_process(COMMAND ${_gzip} -9nc ${source} OUTPUT_FILE ${target}
                  RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "gzip ${source}: ${_rc}")
  endif()
  file(CHMOD ${target} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()
tw_gzip(${CPACK_TW_DEBIAN_DIR}/changelog ${_doc}/changelog.gz)
# What dh_strip leaves out beyond CPack's plain strip.
if(CPACK_STRIP_FILES)
  find_program(_strip strip REQUIRED)
  file(GLOB _programs LIST_DIRECTORIES false ${_root}/${CPACK_TW_PROGRAMDIR}/*)
  foreach(_program ${_programs})
    if(NOT IS_SYMLINK ${_program} AND _program MATCHES "/tidewell[^/]*$")
      execute_process(COMMAND ${_strip} --remove-section=.comment --remove-section=.note
                              ${_program} RESULT_VARIABLE _rc)
      if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "strip ${_program}: ${_rc}")
      endif()
    endif()
  endforeach()
endif()

file(GLOB _pages ${_root}/share/man/man*/*.[1-9])
foreach(_page ${_pages})
  tw_gzip(${_page} ${_page}.gz)
  file(REMOVE ${_page})
endforeach()
