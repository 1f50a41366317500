# The resources built into the program: the dialog templates of res/dialogs/
# and the pictures that res/pictures/draw_pictures.cpp draws. Both become one
# generated source of the platform library (platform/builtin_resources.h).
# Included by platform/CMakeLists.txt once qv_platform exists.

set(QV_PICTURES_DIR ${CMAKE_CURRENT_LIST_DIR})
set(QV_DIALOGS_DIR ${CMAKE_CURRENT_LIST_DIR}/../dialogs)

# The drawing program runs on the build machine; it needs Qt's painter only.
find_package(Qt6 REQUIRED COMPONENTS Gui)
add_executable(qv-draw-pictures ${QV_PICTURES_DIR}/draw_pictures.cpp)
target_link_libraries(qv-draw-pictures PRIVATE Qt6::Gui)
set_target_properties(qv-draw-pictures PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/host)

file(GLOB QV_DIALOG_FILES CONFIGURE_DEPENDS ${QV_DIALOGS_DIR}/*.dlg)
set(QV_PICTURES_OUT ${CMAKE_BINARY_DIR}/generated/pictures)
set(QV_BUILTIN_SOURCE ${CMAKE_BINARY_DIR}/generated/builtin_resources.cpp)
add_custom_command(
  OUTPUT ${QV_BUILTIN_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${QV_PICTURES_OUT}
  COMMAND qv-draw-pictures ${QV_PICTURES_OUT}
  COMMAND ${CMAKE_COMMAND} -DDIALOGS_DIR=${QV_DIALOGS_DIR} -DPICTURES_DIR=${QV_PICTURES_OUT}
          -DOUTPUT=${QV_BUILTIN_SOURCE} -P ${QV_PICTURES_DIR}/embed_resources.cmake
  DEPENDS qv-draw-pictures ${QV_DIALOG_FILES} ${QV_PICTURES_DIR}/embed_resources.cmake
  COMMENT "Drawing the pictures and embedding the dialog templates"
  VERBATIM)
target_sources(qv_platform PRIVATE ${QV_BUILTIN_SOURCE})
