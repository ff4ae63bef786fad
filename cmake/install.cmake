# The installed programs, their launcher, manual pages and documents, and the
# Debian package made from the same rules (`make install`, `make deb`).
include(GNUInstallDirs)

# The same modes whatever the umask of whoever installs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(POS_PROGRAMS posterm poscheck posstock)
# The sales report page's program, where the tree has it.
if(TARGET posreport)
  list(APPEND POS_PROGRAMS posreport)
endif()
install(TARGETS ${POS_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# posterm-shop starts the posterm of its own folder: a link to the script
# beside the built programs makes `make run` start the built one, and the
# installed copy the installed one.
install(PROGRAMS scripts/posterm-shop DESTINATION ${CMAKE_INSTALL_BINDIR})
file(MAKE_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/scripts/posterm-shop
     ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/posterm-shop SYMBOLIC)

# Manual pages and the changelog go compressed, as Debian keeps them; -n
# leaves the name and time out, so the same page gives the same bytes.
set(POS_COMPRESSED)
function(pos_compress source output)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${CMAKE_COMMAND} -E copy ${source} ${output}.tmp
                     COMMAND gzip -9nf ${output}.tmp
                     COMMAND ${CMAKE_COMMAND} -E rename ${output}.tmp.gz ${output}
                     DEPENDS ${source} VERBATIM)
  set(POS_COMPRESSED ${POS_COMPRESSED} ${output} PARENT_SCOPE)
endfunction()

set(POS_MAN_DIR ${CMAKE_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${POS_MAN_DIR})
set(POS_MAN_PAGES posterm poscheck posterm-shop posstock)
if(TARGET posreport)
  list(APPEND POS_MAN_PAGES posreport)
endif()
foreach(page IN LISTS POS_MAN_PAGES)
  pos_compress(${PROJECT_SOURCE_DIR}/man/${page}.1 ${POS_MAN_DIR}/${page}.1.gz)
  install(FILES ${POS_MAN_DIR}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

configure_file(package/changelog.in ${CMAKE_BINARY_DIR}/package/changelog @ONLY)
pos_compress(${CMAKE_BINARY_DIR}/package/changelog ${CMAKE_BINARY_DIR}/package/changelog.gz)
add_custom_target(compressed_docs ALL DEPENDS ${POS_COMPRESSED})
install(FILES README.md package/copyright ${CMAKE_BINARY_DIR}/package/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# ==== The Debian package ====
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME posterm)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # posterm_<version>_<arch>.deb
set(CPACK_PACKAGE_CONTACT "posterm maintainers <maintainers@users.noreply.c-seed-73b76ce9.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# luit shows the terminal's CP949 texts on a UTF-8 console; xfonts-encodings
# holds its Korean table. Up to Debian 12, x11-utils brought luit, and the
# luit package breaks it: a machine with that x11-utils has luit already.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "luit | x11-utils (<< 7.7+6), xfonts-encodings")
if(TARGET posreport)
  set(POS_REPORT_DESCRIPTION "\nthe sales report page posreport;")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "point-of-sale terminal for a small shop, on a text console")
# The summary is the first line; this the long description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "posterm is the cash register of a small shop run in a text console: the
cashier powers it on, scans items by barcode, changes quantities, takes cash
and completes the sale. It writes a receipt, appends the sale to the day's
sale log and takes the sold items off the stock; past sales are refunded by
receipt number, each simulated day is settled and a stock report is written
on demand. All records are plain text files in CP949 in a shop folder.
.
The package holds the terminal posterm; the launcher posterm-shop, which
prepares a shop folder and shows the Korean texts on a UTF-8 console through
luit; posstock, which imports the shop's own items from a spreadsheet's CSV,
receives deliveries and sets prices; the self-check poscheck;${POS_REPORT_DESCRIPTION}
and their manual pages.")
set(CPACK_STRIP_FILES ON)
include(CPack)
