# Resources of the setup program. Linux executables carry them in a block
# appended after linking; the tools that write the block run as post-build
# steps of the program, in the order given here.

include(${CMAKE_CURRENT_LIST_DIR}/setup_version.cmake)

# Appends the setup program's resources to `target` each time it is linked.
function(qv_attach_resources target)
  set(version_args
      --file-version ${QV_SETUP_FILE_VERSION}
      --product-version ${QV_SETUP_PRODUCT_VERSION}
      --flags ${QV_SETUP_FILE_FLAGS})
  foreach(translation ${QV_SETUP_TRANSLATIONS})
    list(APPEND version_args --translation ${translation})
  endforeach()
  foreach(string ${QV_SETUP_STRINGS})
    list(APPEND version_args --string "${string}")
  endforeach()

  # The tools are defined in tools/, after this file is read; both the
  # dependency and the generator expression are resolved at generation time.
  add_dependencies(${target} qv-setversion)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND $<TARGET_FILE:qv-setversion> $<TARGET_FILE:${target}> ${version_args}
    COMMENT "Stamping the version resource of ${target}"
    VERBATIM)
  # A change of the resource data relinks the program, so the stamp follows it.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
               ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/setup_version.cmake)
endfunction()

# Puts the payload file `payload`, made by the target `maker`, into `target`
# each time it is linked, after the version stamp; a new payload relinks it.
function(qv_attach_payload target payload maker)
  # qv-mksetup is defined in tools/ and the maker later still; both are
  # resolved when the build is generated.
  add_dependencies(${target} qv-mksetup ${maker})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND $<TARGET_FILE:qv-mksetup> --from $<TARGET_FILE:${target}> ${payload} $<TARGET_FILE:${target}>
    COMMENT "Putting the default payload into ${target}"
    VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${payload})
endfunction()

qv_attach_resources(setup)
# The default payload: the demo product (demo/CMakeLists.txt).
qv_attach_payload(setup ${CMAKE_BINARY_DIR}/demo/5.0.1.6/Tessorand.payload qv_demo_payload)
