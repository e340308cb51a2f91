# Installation. The programs find their branding file, logo and catalogs beside their own
# file (through /proc/self/exe), so they live in one folder of their own with everything
# they read there, and bin/ holds relative symbolic links to them; the desktop file,
# AppStream metainfo and icons go where the desktop looks for them.
include(GNUInstallDirs)

# Folders the install makes are 0755 whatever the umask: a world-writable program folder
# would let any user plant the files the programs read beside themselves.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The same for folders that install code makes itself; folders that exist keep their mode.
install(CODE [[
  function(tw_make_directory dir)
    if(NOT IS_DIRECTORY "${dir}")
      get_filename_component(_parent "${dir}" DIRECTORY)
      if(NOT _parent STREQUAL dir)
        tw_make_directory("${_parent}")
      endif()
      file(MAKE_DIRECTORY "${dir}")
      file(CHMOD "${dir}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
           GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endfunction()
]])

set(TW_INSTALL_PROGRAMDIR "lib/tidewell"
    CACHE STRING "Folder of the programs and the files they read, relative to the prefix")
foreach(_dir TW_INSTALL_PROGRAMDIR CMAKE_INSTALL_BINDIR)
  if(IS_ABSOLUTE "${${_dir}}")
    message(FATAL_ERROR "${_dir} must be relative to the prefix: ${${_dir}}")
  endif()
endforeach()

set(_tw_out ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
set(_tw_programs)
foreach(_p tidewell tidewell-cli)
  if(TARGET ${_p})
    list(APPEND _tw_programs ${_p})
  endif()
endforeach()

install(TARGETS ${_tw_programs} RUNTIME DESTINATION ${TW_INSTALL_PROGRAMDIR})
if(TARGET tw_branding)
  install(FILES ${_tw_out}/lamecore.dll DESTINATION ${TW_INSTALL_PROGRAMDIR})
  if(TW_RSVG_CONVERT)
    install(FILES ${_tw_out}/logo.png DESTINATION ${TW_INSTALL_PROGRAMDIR})
  endif()
endif()
# Whatever catalogs the build compiled into bin/locale/<code>/LC_MESSAGES/, if any.
install(DIRECTORY ${_tw_out}/locale DESTINATION ${TW_INSTALL_PROGRAMDIR} OPTIONAL)

# A link rather than a script: the program resolves its own file, not argv[0].
file(RELATIVE_PATH _tw_link_target /${CMAKE_INSTALL_BINDIR} /${TW_INSTALL_PROGRAMDIR})
foreach(_p ${_tw_programs})
  install(CODE "
    set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    tw_make_directory(\"\${_bin}\")
    message(STATUS \"Installing: \${_bin}/${_p} -> ${_tw_link_target}/${_p}\")
    file(CREATE_LINK \"${_tw_link_target}/${_p}\" \"\${_bin}/${_p}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_bin}/${_p}\")")
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tidewell)

# The catalogs under the name the metainfo gives them (<translation>), where tools that
# rate an application's translations look: links to the program's own, which it reads
# beside itself.
foreach(_code ${TW_LINGUAS})
  set(_dir ${CMAKE_INSTALL_LOCALEDIR}/${_code}/LC_MESSAGES)
  file(RELATIVE_PATH _target /${_dir}
       /${TW_INSTALL_PROGRAMDIR}/locale/${_code}/LC_MESSAGES/default.mo)
  install(CODE "
    set(_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${_dir}\")
    tw_make_directory(\"\${_dir}\")
    message(STATUS \"Installing: \${_dir}/tidewell.mo -> ${_target}\")
    file(CREATE_LINK \"${_target}\" \"\${_dir}/tidewell.mo\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_dir}/tidewell.mo\")")
endforeach()

# Manual pages, with this build's version and folders filled in.
set(TW_PROGRAMDIR ${CMAKE_INSTALL_PREFIX}/${TW_INSTALL_PROGRAMDIR})
set(_tw_manuals)
foreach(_p ${_tw_programs})
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/${_p}.1.in ${CMAKE_BINARY_DIR}/man/${_p}.1 @ONLY)
  list(APPEND _tw_manuals ${CMAKE_BINARY_DIR}/man/${_p}.1)
endforeach()
install(FILES ${_tw_manuals} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Shell completion of the console front end, where each shell looks for it.
if(TARGET tidewell-cli)
  set(_tw_completion ${CMAKE_SOURCE_DIR}/data/completion)
  install(FILES ${_tw_completion}/tidewell-cli.bash
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions
          RENAME tidewell-cli)
  install(FILES ${_tw_completion}/_tidewell-cli
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/zsh/site-functions)
  install(FILES ${_tw_completion}/tidewell-cli.fish
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/fish/vendor_completions.d)
endif()

# Desktop integration, for the desktop app: the desktop file and the metainfo as the
# catalogs translate them (po/CMakeLists.txt).
if(TARGET tidewell)
  install(FILES ${TW_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  install(FILES ${TW_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
  set(_tw_icons ${CMAKE_SOURCE_DIR}/data/logo.svg)
  install(FILES ${_tw_icons} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps
          RENAME ${TW_APP_ID}.svg)
  if(TW_RSVG_CONVERT)
    set(_tw_pngs)
    foreach(_size 16 24 32 48 64 128 256)
      set(_png ${CMAKE_BINARY_DIR}/icons/${_size}x${_size}/apps/${TW_APP_ID}.png)
      add_custom_command(
        OUTPUT ${_png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${_size}x${_size}/apps
        COMMAND ${TW_RSVG_CONVERT} -w ${_size} -h ${_size} -o ${_png} ${_tw_icons}
        DEPENDS ${_tw_icons}
        COMMENT "Rendering the ${_size}x${_size} icon")
      list(APPEND _tw_pngs ${_png})
    endforeach()
    add_custom_target(tw_icons ALL DEPENDS ${_tw_pngs})
    install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor)
  endif()
endif()

if(TW_BUILD_TESTS AND TARGET tidewell-cli)
  # The desktop files as the desktop's own tools check them; any remark fails.
  if(TARGET tidewell)
    # The desktop file and the metainfo as the build translated them: the desktop's own
    # checks pass, and each carries every catalog's translations.
    add_test(NAME desktop_files_validate
             COMMAND bash ${CMAKE_SOURCE_DIR}/tests/app/desktop_files_check.sh
                     ${TW_DESKTOP_FILE} ${TW_METAINFO_FILE} ${PROJECT_VERSION} ${TW_RELEASE_DATE}
                     ${TW_LINGUAS})
  endif()
  # The manual pages: groff finds nothing to say, and they list what --help lists.
  set(_tw_manual_programs $<TARGET_FILE:tidewell-cli>)
  if(TARGET tidewell)
    list(APPEND _tw_manual_programs $<TARGET_FILE:tidewell>)
  endif()
  add_test(NAME manual_pages
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/app/manual_check.sh ${CMAKE_BINARY_DIR}/man
                   ${CMAKE_SOURCE_DIR}/README.md ${_tw_manual_programs})
  add_test(NAME shell_completion
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/app/completion_check.sh
                   ${CMAKE_SOURCE_DIR}/data/completion)
  # cmake --install into a scratch prefix, then the installed programs run from there.
  # Two more arguments, a LANG and a text its catalog gives (a group name), check that
  # the installed catalogs are found.
  add_test(NAME install_smoke COMMAND bash ${CMAKE_SOURCE_DIR}/tests/app/install_smoke.sh
                                      ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}
                                      de_DE.UTF-8 "Temporäres Verzeichnis")
  set(_tw_smoke_env "TW_APP_ID=${TW_APP_ID};TW_INSTALL_PROGRAMDIR=${TW_INSTALL_PROGRAMDIR}")
  if(TARGET tidewell)
    list(APPEND _tw_smoke_env "TW_SMOKE_GUI=1"
         "TSAN_OPTIONS=halt_on_error=1 ignore_noninstrumented_modules=1")
  endif()
  set_tests_properties(install_smoke PROPERTIES TIMEOUT 300 ENVIRONMENT "${_tw_smoke_env}")
endif()
