# The desktop app on the Windows API (src/app/win32, src/dialogs/win32): thin views over
# the core's units, built into tw_winwindows; the program tidewell.exe is only its entry
# (app/win32/tidewell_win.cpp) and its resources: the manifest that asks for the common
# controls of version 6, the program's icon, and the pictures of the buttons and drives,
# rendered from data/icons/*.svg at build time.
enable_language(RC)
find_program(TW_RSVG_CONVERT rsvg-convert REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(_pictures ${CMAKE_CURRENT_BINARY_DIR}/pictures)
set(_rendered)
foreach(_name run cancel options close drive-fixed drive-other drive-removable)
  set(_svg ${CMAKE_SOURCE_DIR}/data/icons/${_name}.svg)
  # Each size the windows ask for, from 100 % to 200 % of the design size, drawn from the
  # drawing rather than scaled: buttons 32 (16 in the report), drives 64.
  set(_sizes 16 20 24 32 40 48 64)
  if(_name MATCHES "^drive-")
    set(_sizes 32 48 64 80 96 128)
  endif()
  set(_pngs)
  foreach(_size ${_sizes})
    add_custom_command(
      OUTPUT ${_pictures}/${_name}-${_size}.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_pictures}
      COMMAND ${TW_RSVG_CONVERT} -w ${_size} -h ${_size} -o ${_pictures}/${_name}-${_size}.png
              ${_svg}
      DEPENDS ${_svg}
      VERBATIM)
    list(APPEND _pngs ${_pictures}/${_name}-${_size}.png)
  endforeach()
  # Plain bitmaps, so that start-up shows them without the system's image decoders.
  add_custom_command(
    OUTPUT ${_pictures}/${_name}.ico
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/tw_make_ico.py --dib
            ${_pictures}/${_name}.ico ${_pngs}
    DEPENDS ${_pngs} ${CMAKE_SOURCE_DIR}/cmake/tw_make_ico.py
    COMMENT "Rendering the picture ${_name}.ico"
    VERBATIM)
  list(APPEND _rendered ${_pictures}/${_name}.ico)
endforeach()
set(_icon_pngs)
foreach(_size 16 24 32 48 64 256)
  add_custom_command(
    OUTPUT ${_pictures}/logo-${_size}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_pictures}
    COMMAND ${TW_RSVG_CONVERT} -w ${_size} -h ${_size} -o ${_pictures}/logo-${_size}.png
            ${CMAKE_SOURCE_DIR}/data/logo.svg
    DEPENDS ${CMAKE_SOURCE_DIR}/data/logo.svg
    VERBATIM)
  list(APPEND _icon_pngs ${_pictures}/logo-${_size}.png)
endforeach()
add_custom_command(
  OUTPUT ${_pictures}/tidewell.ico
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/tw_make_ico.py ${_pictures}/tidewell.ico
          ${_icon_pngs}
  DEPENDS ${_icon_pngs} ${CMAKE_SOURCE_DIR}/cmake/tw_make_ico.py
  COMMENT "Packing the program's icon"
  VERBATIM)
add_custom_target(tw_winpictures DEPENDS ${_rendered} ${_pictures}/tidewell.ico)

set(TW_RC_ICON ${_pictures}/tidewell.ico)
set(TW_RC_MANIFEST ${CMAKE_CURRENT_SOURCE_DIR}/app/win32/tidewell.manifest)
set(TW_RC_PICTURES ${_pictures})
configure_file(app/win32/tidewell.rc.in ${CMAKE_CURRENT_BINARY_DIR}/tidewell.rc @ONLY)
# The resources as objects, for the program and for the tests of its windows.
add_library(tw_winresources OBJECT ${CMAKE_CURRENT_BINARY_DIR}/tidewell.rc)
add_dependencies(tw_winresources tw_winpictures)
set_source_files_properties(
  ${CMAKE_CURRENT_BINARY_DIR}/tidewell.rc PROPERTIES
  OBJECT_DEPENDS "${_rendered};${_pictures}/tidewell.ico;${TW_RC_MANIFEST}")

file(GLOB _winwindows CONFIGURE_DEPENDS app/win32/*.cpp dialogs/win32/*.cpp)
list(FILTER _winwindows EXCLUDE REGEX "/app/win32/tidewell[^/]*\\.cpp$")
add_library(tw_winwindows STATIC ${_winwindows})
target_include_directories(tw_winwindows PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# Vista: the list view's sort marks and double buffering, the accessibility properties,
# the imaging component; the platform layer needs it anyway.
target_compile_definitions(tw_winwindows PUBLIC _WIN32_WINNT=0x0600 WINVER=0x0600 _WIN32_IE=0x0600
                                                NOMINMAX WIN32_LEAN_AND_MEAN)
target_link_libraries(tw_winwindows PUBLIC tw_core comctl32 gdi32 user32 shell32 ole32 oleaut32
                                           oleacc uuid windowscodecs)

add_executable(tidewell WIN32 app/win32/tidewell_win.cpp $<TARGET_OBJECTS:tw_winresources>)
target_link_libraries(tidewell PRIVATE tw_winwindows)
# The branding file, the logo and the catalogs lie beside the program.
foreach(_asset tw_branding tw_catalogs)
  if(TARGET ${_asset})
    add_dependencies(tidewell ${_asset})
  endif()
endforeach()
