# cmake -DOUT=FILE -DBASE=DIR -DFILES="a;b" -P WriteManifest.cmake
# One "<sha256>  <path>" line a file, as sha256sum writes them: paths under
# BASE relative to it (the tree may be copied), others as given.
set(text "")
foreach(file IN LISTS FILES)
  file(SHA256 "${file}" sum)
  cmake_path(IS_PREFIX BASE "${file}" NORMALIZE inside)
  if(inside)
    file(RELATIVE_PATH name "${BASE}" "${file}")
  else()
    set(name "${file}")
  endif()
  string(APPEND text "${sum}  ${name}\n")
endforeach()
file(WRITE "${OUT}.new" "${text}")
file(RENAME "${OUT}.new" "${OUT}")
