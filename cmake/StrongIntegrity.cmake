# Run as a script (cmake -P) by publish/CMakeLists.txt: joins the strong
# lock's shared script from its parts, byte for byte, and writes the page
# template with the integrity values (SHA-384, "sha384-" and base64) of the
# exact bytes a publication writes as nemora-strong.js and
# nemora-strong.css, so that a browser refuses either file once a byte of it
# changes.
#
#   cmake -DPAGE=page.html -DPAGE_OUT=... -DSCRIPT_OUT=... -DSTYLE=nemora-strong.css
#         "-DSCRIPT_PARTS=a.js;b.js;c.js" -P StrongIntegrity.cmake

set(kBase64 "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")

# A SHA-384 digest (96 hex digits, 48 bytes) in base64: 16 groups of three
# bytes, four characters each, so no padding is needed.
function(nemora_hex_to_base64 hex out)
  set(text "")
  string(LENGTH "${hex}" length)
  math(EXPR remainder "${length} % 6")
  if(NOT remainder EQUAL 0)
    message(FATAL_ERROR "StrongIntegrity: ${length} hex digits do not make whole groups")
  endif()
  set(at 0)
  while(at LESS length)
    string(SUBSTRING "${hex}" ${at} 6 group)
    math(EXPR value "0x${group}")
    foreach(shift 18 12 6 0)
      math(EXPR index "(${value} >> ${shift}) & 63")
      string(SUBSTRING "${kBase64}" ${index} 1 character)
      string(APPEND text "${character}")
    endforeach()
    math(EXPR at "${at} + 6")
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(nemora_integrity file out)
  file(SHA384 "${file}" hex)
  nemora_hex_to_base64("${hex}" base64)
  set(${out} "sha384-${base64}" PARENT_SCOPE)
endfunction()

# `cmake -E cat` copies every byte as it is (no line ends or byte order
# marks touched): the same bytes the old in-program join gave.
set(scratch "${SCRIPT_OUT}.part")
execute_process(COMMAND "${CMAKE_COMMAND}" -E cat ${SCRIPT_PARTS}
                OUTPUT_FILE "${scratch}" RESULT_VARIABLE catResult)
if(NOT catResult EQUAL 0)
  message(FATAL_ERROR "StrongIntegrity: cannot join ${SCRIPT_PARTS}")
endif()
file(COPY_FILE "${scratch}" "${SCRIPT_OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${scratch}")

nemora_integrity("${SCRIPT_OUT}" scriptIntegrity)
nemora_integrity("${STYLE}" styleIntegrity)

file(READ "${PAGE}" page)
foreach(marker NEMORA_SCRIPT_INTEGRITY NEMORA_STYLE_INTEGRITY)
  string(FIND "${page}" "@${marker}@" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "StrongIntegrity: ${PAGE} has no @${marker}@")
  endif()
endforeach()
# Wrapped, so that the program keeps the attribute for a page meant for a
# server and leaves it out otherwise (publish/StrongPage.cpp).
string(REPLACE "@NEMORA_SCRIPT_INTEGRITY@" "@NEMORA_INTEGRITY[ integrity=\"${scriptIntegrity}\"]@"
       page "${page}")
string(REPLACE "@NEMORA_STYLE_INTEGRITY@" "@NEMORA_INTEGRITY[ integrity=\"${styleIntegrity}\"]@"
       page "${page}")
file(WRITE "${PAGE_OUT}.part" "${page}")
file(COPY_FILE "${PAGE_OUT}.part" "${PAGE_OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${PAGE_OUT}.part")
