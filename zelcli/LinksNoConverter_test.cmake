# Fails when the program PROGRAM holds a symbol of the converter (CThemeConverter) or of the
# exported kernel class (CZELKernel), as the symbol table that NM lists shows.
# cmake -DPROGRAM=path -DNM=nm -P LinksNoConverter_test.cmake
execute_process(COMMAND ${NM} -C ${PROGRAM}
                OUTPUT_VARIABLE symbols ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} cannot list the symbols of ${PROGRAM}: ${errors}")
endif()
# A program without its symbol table would pass unseen: the package check must be listed.
string(FIND "${symbols}" "CPackageCheck::Check" check)
if(check EQUAL -1)
  message(FATAL_ERROR "${PROGRAM} lists no symbol of the package check, so it cannot be judged")
endif()
foreach(class CThemeConverter CZELKernel)
  string(REGEX MATCH "[^\n]*${class}[^\n]*" found "${symbols}")
  if(found)
    message(FATAL_ERROR "${PROGRAM} links ${class}: ${found}")
  endif()
endforeach()
message(STATUS "${PROGRAM} links no converter class")
