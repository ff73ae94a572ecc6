# cmake -DIN=page -DOUT=file -DSUITE=... -P page.cmake: writes the manual
# page IN to OUT with the suite and its version in its header: the fourth
# field of .TH, "DISKLORE utilities" in the source, becomes SUITE. OUT
# appears only whole (a failed run leaves no OUT behind).
file(READ ${IN} page)
set(header "^(\\.TH [A-Z]+ 1 [0-9-]+) \"DISKLORE utilities\" (\"DISKLORE utilities\"\n)")
if(NOT page MATCHES "${header}")
  message(FATAL_ERROR "${IN}: the first line is not .TH NAME 1 DATE \"DISKLORE utilities\" \"DISKLORE utilities\"")
endif()
string(REGEX REPLACE "${header}" "\\1 \"${SUITE}\" \\2" page "${page}")
file(WRITE ${OUT}.tmp "${page}")
file(RENAME ${OUT}.tmp ${OUT})
