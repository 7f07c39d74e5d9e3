# Reads one line of the core's owners file ("library|absolute path") into the library and the
# path relative to root, for the checks of the core's folders and layers.
function(core_owner line root outLibrary outRel)
  string(FIND "${line}" "|" bar)
  string(SUBSTRING "${line}" 0 ${bar} library)
  math(EXPR start "${bar} + 1")
  string(SUBSTRING "${line}" ${start} -1 path)
  file(RELATIVE_PATH rel ${root} ${path})
  set(${outLibrary} ${library} PARENT_SCOPE)
  set(${outRel} ${rel} PARENT_SCOPE)
endfunction()
