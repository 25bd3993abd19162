# The Windows installer zel-VERSION-win64.exe (CPack's NSIS generator, with Debian's makensis) and
# a portable zip of the same tree: bin\zel.exe, the converter's tree in lib\zel\ (which zel.exe
# finds there) and the user's manual as HTML in doc\. The installer puts bin\ on the PATH when
# asked, links the manual in the Start menu and registers an uninstaller that removes all it made.
#
#   cpack --config build-windows/CPackConfig.cmake     # both, into build-windows/
#
# The pages of the manual as HTML, made from its Markdown sources by the Python that has
# python3-markdown (Debian's, when another Python comes first on the PATH).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ZEL_MARKDOWN_PYTHON "")
foreach(python IN ITEMS ${Python3_EXECUTABLE} /usr/bin/python3)
  execute_process(COMMAND ${python} -c "import markdown" RESULT_VARIABLE no_markdown
                  OUTPUT_QUIET ERROR_QUIET)
  if(no_markdown EQUAL 0)
    set(ZEL_MARKDOWN_PYTHON ${python})
    break()
  endif()
endforeach()
if(NOT ZEL_MARKDOWN_PYTHON)
  message(FATAL_ERROR "the Windows build writes its manual as HTML with python3-markdown")
endif()

set(manual_pages README.md getting-started.md packages.md checks.md models.md messages.md
                 skin-format.md man/zel.md man/ZEL-console.md preview-amber_dusk.png
                 preview-harbour_night.png)
set(ZEL_MANUAL_HTML ${CMAKE_BINARY_DIR}/manual)
set(manual_outputs "")
set(manual_sources "")
foreach(page IN LISTS manual_pages)
  string(REGEX REPLACE "\\.md$" ".html" out ${page})
  list(APPEND manual_outputs ${ZEL_MANUAL_HTML}/${out})
  list(APPEND manual_sources ${CMAKE_SOURCE_DIR}/docs/${page})
endforeach()
add_custom_command(OUTPUT ${manual_outputs}
  COMMAND ${ZEL_MARKDOWN_PYTHON} ${CMAKE_SOURCE_DIR}/docs/manual_html.py ${CMAKE_SOURCE_DIR}/docs
          ${ZEL_MANUAL_HTML} ${manual_pages}
  DEPENDS ${manual_sources} ${CMAKE_SOURCE_DIR}/docs/manual_html.py
  COMMENT "Writing the manual as HTML")
add_custom_target(manual_html ALL DEPENDS ${manual_outputs})
install(DIRECTORY ${ZEL_MANUAL_HTML}/ DESTINATION doc)

set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME zel)
set(CPACK_PACKAGE_VENDOR "ZEL developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converter of Norvek handset themes for Qualcomm handsets")
set(CPACK_PACKAGE_FILE_NAME zel-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY ZEL)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY ZEL)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright-windows.txt.in
               ${CMAKE_CURRENT_BINARY_DIR}/copyright.txt @ONLY)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_BINARY_DIR}/copyright.txt)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright.txt DESTINATION doc)
# Only what the install rules name: no component pages, one tree for both generators.
set(CPACK_MONOLITHIC_INSTALL ON)
set(CPACK_NSIS_PACKAGE_NAME "ZEL ${PROJECT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME "ZEL ${PROJECT_VERSION}")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
# A 64-bit installer with Unicode strings: names in any script, and no 32-bit layer needed.
set(CPACK_NSIS_DEFINES "Unicode true\nTarget amd64-unicode")
# The page that offers to put bin\ on the PATH of the user or of all users; a silent install
# leaves the PATH as it is.
set(CPACK_NSIS_MODIFY_PATH ON)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MENU_LINKS "doc/README.html" "ZEL manual")
set(CPACK_NSIS_URL_INFO_ABOUT "https://zel.example.org")
set(CPACK_NSIS_EXECUTABLE makensis)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/WindowsPackages.cmake)
include(CPack)
