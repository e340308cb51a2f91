# Installation on Windows: one folder holds the programs and everything they read beside
# themselves (the branding file, the logo, the catalogs), with the licence. The settings
# file is written there, or in the user's folder, at the first start.
install(TARGETS tidewell-cli RUNTIME DESTINATION .)
if(TARGET tidewell)
  install(TARGETS tidewell RUNTIME DESTINATION .)
endif()
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/lamecore.dll DESTINATION .)
if(TW_RSVG_CONVERT)
  install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/logo.png DESTINATION .)
endif()
install(DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/locale DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
