# Lays out the resource directory beside the executable as an installed tree
# has it: resources/_up_/python/dist/morvo/ (the detector) and
# resources/_up_/sounds/ (the alert clips, which the detector plays).
set(MORVO_RESOURCES ${CMAKE_BINARY_DIR}/resources)
file(MAKE_DIRECTORY ${MORVO_RESOURCES}/_up_/python/dist/morvo)
file(GLOB MORVO_SOUNDS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ui/public/assets/*.mp3)
set(MORVO_SOUND_COPIES)
foreach(sound ${MORVO_SOUNDS})
  get_filename_component(name ${sound} NAME)
  set(copy ${MORVO_RESOURCES}/_up_/sounds/${name})
  add_custom_command(OUTPUT ${copy} COMMAND ${CMAKE_COMMAND} -E copy ${sound} ${copy} DEPENDS ${sound} VERBATIM)
  list(APPEND MORVO_SOUND_COPIES ${copy})
endforeach()
add_custom_target(morvo_sounds ALL DEPENDS ${MORVO_SOUND_COPIES})
