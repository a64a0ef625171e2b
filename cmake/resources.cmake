# Lays out the resource directory beside the executable as an installed tree
# has it: resources/_up_/python/dist/morvo/ (detector) and resources/_up_/sounds/.
set(MORVO_RESOURCES ${CMAKE_BINARY_DIR}/resources)
file(MAKE_DIRECTORY ${MORVO_RESOURCES}/_up_/python/dist/morvo ${MORVO_RESOURCES}/_up_/sounds)
