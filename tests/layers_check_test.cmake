# The layers' include check on a small tree of its own: an include of a layer that is not used,
# of a file no layer owns, or of a file within a folder owned by another layer stops it, and
# names the file, the include and the layer; the same tree without them passes.
#   cmake -DCHECK=<cmake/check_layers.cmake> -DWORK=<scratch folder> -P layers_check_test.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/tree/low/low.h "#pragma once\n")
file(WRITE ${WORK}/tree/low/inner/part.h "#pragma once\n")
file(WRITE ${WORK}/tree/mid/mid.cpp "#include \"low/low.h\"\n#include \"mid/mid.h\"\n")
file(WRITE ${WORK}/tree/mid/mid.h "#pragma once\n#include <vector>\n#include \"neighbour.h\"\n")
file(WRITE ${WORK}/tree/top/top.cpp "#include \"mid/mid.h\"\n")
# low/inner/ is a layer of its own, which mid does not use.
file(WRITE ${WORK}/layers.txt
     "low|low/||1\ninner|low/inner/||1\nmid|mid/|low|1\ntop|top/|mid,low|1\n")

function(check expect_failure)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK}/tree -DTABLE=${WORK}/layers.txt
                          -DSTAMP=${WORK}/stamp -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expect_failure AND result EQUAL 0)
    message(FATAL_ERROR "the check passed a tree that crosses the layers:\n${out}")
  elseif(NOT expect_failure AND NOT result EQUAL 0)
    message(FATAL_ERROR "the check failed a tree that keeps the layers:\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

check(FALSE)
if(NOT EXISTS ${WORK}/stamp)
  message(FATAL_ERROR "a tree that keeps the layers leaves no stamp")
endif()

# The lowest layer reaching up, a middle one reaching into another's folder, and an include
# that belongs to nobody. Spaces before the # and after "include" count too.
file(WRITE ${WORK}/tree/low/low.h "#pragma once\n  #  include \"mid/mid.h\"\n")
file(APPEND ${WORK}/tree/mid/mid.cpp "#include \"low/inner/part.h\"\n#include \"nowhere/x.h\"\n")
file(REMOVE ${WORK}/stamp)
check(TRUE)
foreach(want "low/low.h: includes mid/mid.h of mid (low may use only itself)"
             "mid/mid.cpp: includes low/inner/part.h of inner (mid may use low)"
             "mid/mid.cpp: includes nowhere/x.h, which belongs to no layer"
             "3 include(s) cross the layers")
  string(FIND "${out}" "${want}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the check does not say \"${want}\":\n${out}")
  endif()
endforeach()
if(EXISTS ${WORK}/stamp)
  message(FATAL_ERROR "a tree that crosses the layers is stamped as checked")
endif()
string(FIND "${out}" "top/top.cpp" at)
if(at GREATER_EQUAL 0)
  message(FATAL_ERROR "the check blames top/top.cpp, which keeps to its layers:\n${out}")
endif()
