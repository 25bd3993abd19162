# How the libraries of the system are declared: one static library per layer, each from an
# explicit list of its files, linked to the layers it builds on. A library's users see the
# headers of its own folder and of the layers below it, nothing more: each folder is published
# through a header root of its own in the build tree, as "FOLDER/Name.h".

set(ZEL_HEADER_ROOTS ${CMAKE_BINARY_DIR}/headers)

# Publishes the folder (a path) to the users of TARGET, under the folder's own name.
function(zel_publish_headers target folder)
  get_filename_component(name ${folder} NAME)
  set(root ${ZEL_HEADER_ROOTS}/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${folder} ${root}/${name} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
  set_property(GLOBAL APPEND PROPERTY ZEL_KERNEL_HEADER_ROOTS ${root})
endfunction()

# zel_layer(NAME SOURCES file... [FOLDER folder] [BUILDS_ON layer...] [USES library...]
#           [TESTS file...] [TEST_PROGRAM name])
# The static library ZEL_NAME, publishing the folder FOLDER (by default NAME/ of the calling
# directory) (USES: the outside libraries its headers and files need); its tests, when listed,
# form the program TEST_PROGRAM (by default ZELKernel_NAME_tests), which links the layer and the
# test helpers and nothing else, its tests labelled NAME.
function(zel_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER;TEST_PROGRAM" "SOURCES;BUILDS_ON;USES;TESTS")
  if(NOT arg_FOLDER)
    set(arg_FOLDER ${CMAKE_CURRENT_SOURCE_DIR}/${name})
  endif()
  if(NOT arg_TEST_PROGRAM)
    set(arg_TEST_PROGRAM ZELKernel_${name}_tests)
  endif()
  add_library(ZEL_${name} STATIC ${arg_SOURCES})
  zel_publish_headers(ZEL_${name} ${arg_FOLDER})
  target_compile_options(ZEL_${name} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)
  list(TRANSFORM arg_BUILDS_ON PREPEND ZEL_)
  target_link_libraries(ZEL_${name} PUBLIC ${arg_BUILDS_ON} ${arg_USES})
  if(arg_TESTS AND NOT ZEL_LIBRARIES_ONLY)
    add_executable(${arg_TEST_PROGRAM} ${arg_TESTS})
    target_link_libraries(${arg_TEST_PROGRAM} PRIVATE ZEL_${name} ZEL_testing GTest::gtest_main)
    gtest_discover_tests(${arg_TEST_PROGRAM} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
  endif()
endfunction()

# Gives the test program the path of the tests' child program as ZEL_TEST_CHILD.
function(zel_uses_test_child tests)
  target_compile_definitions(${tests} PRIVATE ZEL_TEST_CHILD="$<TARGET_FILE:zel_test_child>")
  add_dependencies(${tests} zel_test_child)
endfunction()
