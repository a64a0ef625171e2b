# The installed tree and the Debian package (cpack -G DEB):
#   <prefix>/lib/morvo/morvo with resources/ beside it, as in the build tree;
#   <prefix>/bin/morvo, a link to it; the desktop entry, icons, AppStream
#   metadata, manual page and the package's documentation under share/.
set(MORVO_RELEASE_DATE 2026-12-13)
set(MORVO_MAINTAINER "The Morvo developers <developers@morvo.app>" CACHE STRING "The package's maintainer")
set(MORVO_DATA ${CMAKE_SOURCE_DIR}/data)
set(MORVO_DATA_OUT ${CMAKE_BINARY_DIR}/data)

configure_file(${MORVO_DATA}/com.app.morvo.metainfo.xml.in ${MORVO_DATA_OUT}/com.app.morvo.metainfo.xml @ONLY)
configure_file(${MORVO_DATA}/changelog.in ${MORVO_DATA_OUT}/changelog @ONLY)
file(CREATE_LINK ../lib/morvo/morvo ${MORVO_DATA_OUT}/morvo SYMBOLIC)

# Debian wants manual pages and changelogs compressed, without a time stamp.
set(MORVO_COMPRESSED_DOCS)
foreach(file ${MORVO_DATA}/morvo.1 ${MORVO_DATA_OUT}/changelog)
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${MORVO_DATA_OUT}/${name}.gz
    COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" ${file} ${MORVO_DATA_OUT}/${name}.gz
    DEPENDS ${file} VERBATIM)
  list(APPEND MORVO_COMPRESSED_DOCS ${MORVO_DATA_OUT}/${name}.gz)
endforeach()
add_custom_target(morvo_compressed_docs ALL DEPENDS ${MORVO_COMPRESSED_DOCS})

# The executables as targets, so the package strips them.
install(TARGETS morvo RUNTIME DESTINATION lib/morvo)
install(TARGETS detector RUNTIME DESTINATION lib/morvo/resources/_up_/python/dist/morvo)
install(DIRECTORY ${MORVO_RESOURCES}/ DESTINATION lib/morvo/resources USE_SOURCE_PERMISSIONS
  PATTERN _up_/python/dist/morvo/morvo EXCLUDE)
install(FILES ${MORVO_DATA_OUT}/morvo DESTINATION bin)
install(FILES ${MORVO_DATA}/com.app.morvo.desktop DESTINATION share/applications)
install(FILES ${MORVO_DATA_OUT}/com.app.morvo.metainfo.xml DESTINATION share/metainfo)
install(DIRECTORY ${MORVO_DATA}/icons/hicolor DESTINATION share/icons)
install(FILES ${MORVO_DATA}/icons/com.app.morvo.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${MORVO_DATA_OUT}/morvo.1.gz DESTINATION share/man/man1)
install(FILES ${MORVO_DATA}/copyright ${MORVO_DATA_OUT}/changelog.gz DESTINATION share/doc/morvo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${MORVO_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the binaries link, found by dpkg-shlibdeps, and what no link
# shows: GStreamer's elements for the detector's camera and pipelines and the
# window's sounds, mpg123's output modules for the alerts, the emoji font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, mpg123, fonts-noto-color-emoji")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-desktop-portal")
# CPack indents the lines after the first.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "notice and reduce nail biting
Morvo watches through the camera and plays an alert when fingers stay at
the mouth. It raises a notification that leads to a journal of moods,
feeling words and notes, and turns the detections into a dashboard and
weekly insights. Everything stays on the computer: camera frames are never
stored.")
include(CPack)
