# Builds the Angular app (npm ci when needed), packs its production files
# compressed into a blob that the executable links in, and turns the page
# scripts into a header.
set(MORVO_UI_DIR ${CMAKE_SOURCE_DIR}/ui)
set(MORVO_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${MORVO_GENERATED_DIR})

include(cmake/npm.cmake)
add_npm_ci(${MORVO_UI_DIR} "Installing UI packages" MORVO_UI_PACKAGES)

file(GLOB_RECURSE MORVO_UI_SOURCES CONFIGURE_DEPENDS
  ${MORVO_UI_DIR}/src/*
  ${MORVO_UI_DIR}/public/*)
set(MORVO_UI_DIST ${CMAKE_BINARY_DIR}/ui-dist)
add_custom_command(
  OUTPUT ${MORVO_UI_DIST}/browser/index.html
  COMMAND ${NPM} run build --silent -- --output-path ${MORVO_UI_DIST}
  DEPENDS ${MORVO_UI_SOURCES} ${MORVO_UI_DIR}/angular.json ${MORVO_UI_DIR}/tsconfig.json
          ${MORVO_UI_DIR}/tsconfig.app.json ${MORVO_UI_PACKAGES}
  WORKING_DIRECTORY ${MORVO_UI_DIR}
  COMMENT "Building the user interface"
  VERBATIM)

add_executable(pack_ui tools/pack_ui.cpp)
target_link_libraries(pack_ui PRIVATE ZLIB::ZLIB)

set(MORVO_UI_BLOB ${MORVO_GENERATED_DIR}/ui_blob.bin)
set(MORVO_UI_INDEX ${MORVO_GENERATED_DIR}/ui_index.inc)
add_custom_command(
  OUTPUT ${MORVO_UI_BLOB} ${MORVO_UI_INDEX}
  COMMAND pack_ui ${MORVO_UI_DIST}/browser ${MORVO_UI_BLOB} ${MORVO_UI_INDEX}
  DEPENDS pack_ui ${MORVO_UI_DIST}/browser/index.html
  COMMENT "Packing the user interface"
  VERBATIM)
add_custom_target(morvo_ui_pack DEPENDS ${MORVO_UI_BLOB} ${MORVO_UI_INDEX})

set(MORVO_UI_BLOB_ASM ${MORVO_GENERATED_DIR}/ui_blob.S)
file(WRITE ${MORVO_UI_BLOB_ASM}.in
"    .section .rodata
    .global morvo_ui_blob
    .type morvo_ui_blob, @object
    .balign 16
morvo_ui_blob:
    .incbin \"${MORVO_UI_BLOB}\"
    .byte 0
    .section .note.GNU-stack,\"\",@progbits
")
configure_file(${MORVO_UI_BLOB_ASM}.in ${MORVO_UI_BLOB_ASM} COPYONLY)
set_source_files_properties(${MORVO_UI_BLOB_ASM} PROPERTIES OBJECT_DEPENDS "${MORVO_UI_BLOB}")
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/shell/embedded_ui.cpp PROPERTIES OBJECT_DEPENDS "${MORVO_UI_INDEX}")

set(MORVO_PAGE_SCRIPTS_HEADER ${MORVO_GENERATED_DIR}/page_scripts.h)
add_custom_command(
  OUTPUT ${MORVO_PAGE_SCRIPTS_HEADER}
  COMMAND ${CMAKE_COMMAND} -DOUT=${MORVO_PAGE_SCRIPTS_HEADER} -DDIR=${CMAKE_SOURCE_DIR}/src/shell/page_scripts
          -P ${CMAKE_SOURCE_DIR}/cmake/page_scripts.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/src/shell/page_scripts/invoke_bridge.js
          ${CMAKE_SOURCE_DIR}/src/shell/page_scripts/invoke_channel.js
          ${CMAKE_SOURCE_DIR}/src/shell/page_scripts/notification_routing.js
          ${CMAKE_SOURCE_DIR}/cmake/page_scripts.cmake
  VERBATIM)
