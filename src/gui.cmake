# The desktop app in Qt: the windows of src/app/qt and src/dialogs/qt, thin views over the
# core's units, built into tw_windows; the program tidewell is only its start-up
# (app/qt/tidewell*.cpp).
file(GLOB _windows CONFIGURE_DEPENDS app/qt/*.cpp dialogs/qt/*.cpp)
list(FILTER _windows EXCLUDE REGEX "/app/qt/tidewell[^/]*\\.cpp$")
if(NOT _windows)
  set(_windows ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
endif()
add_library(tw_windows STATIC ${_windows})
set_target_properties(tw_windows PROPERTIES AUTOMOC ON AUTORCC ON)
target_include_directories(tw_windows PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# D-Bus for the desktop notification at the end of a long run.
target_link_libraries(tw_windows PUBLIC tw_core Qt6::Widgets Qt6::Network Qt6::DBus)

file(GLOB _program CONFIGURE_DEPENDS app/qt/tidewell*.cpp)
if(_program)
  add_executable(tidewell ${_program})
  set_target_properties(tidewell PROPERTIES AUTOMOC ON)
  target_link_libraries(tidewell PRIVATE tw_windows)
endif()
