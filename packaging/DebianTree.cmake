# Run by CPack on the staged tree of the Debian package before it is packed: links the previews'
# font to the file of Debian's font package, strips the programs, takes the execute bits off
# the shared library and sets the usual permissions, as Debian wants, and finds the package's dependencies on shared libraries
# with dpkg-shlibdeps, as CPack's own search does but without its ldconfig scripts. The installed
# tree is the build's runnable tree as it is (a sanitizer build keeps its debug information
# there); only the package is made to Debian's rules.
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
if(NOT EXISTS ${root}/${CPACK_ZEL_TREE_DIR})
  message(FATAL_ERROR "no runnable tree staged in ${root}/${CPACK_ZEL_TREE_DIR}")
endif()

# The link is relative, as Debian wants one within /usr; it reaches the font's file wherever the
# tree is unpacked below a root that has the font package.
set(font ${root}/${CPACK_ZEL_TREE_FONT})
get_filename_component(font_folder ${font} DIRECTORY)
file(RELATIVE_PATH target ${font_folder} ${CPACK_TEMPORARY_DIRECTORY}${CPACK_ZEL_SYSTEM_FONT})
file(REMOVE ${font})
file(CREATE_LINK ${target} ${font} SYMBOLIC)

# Every ELF file of the tree is stripped; the dynamically linked ones are given to dpkg-shlibdeps,
# which finds the private library in the tree itself.
file(GLOB_RECURSE files LIST_DIRECTORIES false ${CPACK_TEMPORARY_DIRECTORY}/*)
set(binaries)
foreach(file IN LISTS files)
  if(IS_SYMLINK ${file})
    continue()
  endif()
  execute_process(COMMAND env LC_ALL=C file -b ${file} OUTPUT_VARIABLE kind RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "file cannot tell the kind of ${file}")
  endif()
  if(NOT kind MATCHES "^ELF")
    continue()
  endif()
  if(kind MATCHES "dynamically linked")
    list(APPEND binaries ${file})
  endif()
  # As Debian's dh_strip does; a program built as position-independent code has an interpreter,
  # and some versions of file call it a shared object too.
  set(strip ${CPACK_ZEL_STRIP} --remove-section=.comment --remove-section=.note)
  if(kind MATCHES "^ELF[^,]* shared object" AND NOT kind MATCHES "interpreter")
    execute_process(COMMAND ${strip} --strip-unneeded ${file} RESULT_VARIABLE failed)
    file(CHMOD ${file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  else()
    execute_process(COMMAND ${strip} ${file} RESULT_VARIABLE failed)
  endif()
  if(failed)
    message(FATAL_ERROR "${CPACK_ZEL_STRIP} cannot strip ${file}")
  endif()
endforeach()
if(NOT binaries)
  message(FATAL_ERROR "no programs staged in ${CPACK_TEMPORARY_DIRECTORY}")
endif()

# As Debian's dh_fixperms does: whatever the umask of the checkout and of the build, folders and
# programs are 0755 and every other file 0644.
foreach(rule "-type;d;-exec;chmod;0755" "-type;f;-perm;/111;-exec;chmod;0755"
             "-type;f;!;-perm;/111;-exec;chmod;0644")
  execute_process(COMMAND find ${CPACK_TEMPORARY_DIRECTORY} ${rule} {} + RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "the permissions of ${CPACK_TEMPORARY_DIRECTORY} cannot be set")
  endif()
endforeach()

# dpkg-shlibdeps reads a debian/control in its current folder, made for it in a folder of its own
# beside the staged tree, and resolves $ORIGIN below the folder that holds DEBIAN, made for it at
# the top of the staged tree; both are removed before CPack packs the tree.
set(work ${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/debian ${CPACK_TEMPORARY_DIRECTORY}/DEBIAN)
file(WRITE ${work}/debian/control "")
execute_process(
  COMMAND dpkg-shlibdeps -l${root}/${CPACK_ZEL_TREE_DIR} --ignore-missing-info -O ${binaries}
  WORKING_DIRECTORY ${work}
  OUTPUT_VARIABLE found ERROR_VARIABLE errors RESULT_VARIABLE failed
  OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE ${work} ${CPACK_TEMPORARY_DIRECTORY}/DEBIAN)
if(failed OR NOT found MATCHES "^shlibs:Depends=")
  message(FATAL_ERROR "dpkg-shlibdeps failed: ${errors}")
endif()
string(REGEX REPLACE "^shlibs:Depends=" "" found "${found}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, ${found}")
