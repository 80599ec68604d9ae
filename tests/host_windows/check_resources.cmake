# Reads bervasto.exe's resources back with windres and checks the icon group, the version block and
# the manifest. -DEXE= -DWINDRES= -DVERSION=1.0.0 -DBUILD_NUMBER=1
execute_process(COMMAND "${WINDRES}" -i "${EXE}" -O rc
  OUTPUT_VARIABLE rc ERROR_VARIABLE error RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "windres cannot read ${EXE}: ${error}")
endif()

string(REPLACE "." ", " numbers "${VERSION}.${BUILD_NUMBER}")
# As a pattern: "1.0.0+1" with its dots and plus taken literally.
string(REGEX REPLACE "([.+])" "\\\\\\1" text "${VERSION}+${BUILD_NUMBER}")
set(expected
  "101 14 /\\* RT_GROUP_ICON \\*/\nBEGIN\n   0, 1, 10,"
  "FILEVERSION ${numbers}\n"
  "PRODUCTVERSION ${numbers}\n"
  "FILETYPE 0x1\n"
  "BLOCK \"040904e4\""
  "VALUE \"CompanyName\", \"com.torquil\"\n"
  "VALUE \"FileDescription\", \"bervasto\"\n"
  "VALUE \"FileVersion\", \"${text}\"\n"
  "VALUE \"InternalName\", \"bervasto\"\n"
  "VALUE \"LegalCopyright\", \"[^\"]+\"\n"
  "VALUE \"OriginalFilename\", \"bervasto.exe\"\n"
  "VALUE \"ProductName\", \"bervasto\"\n"
  "VALUE \"ProductVersion\", \"${text}\"\n"
  "1 24 /\\* RT_MANIFEST \\*/"
  "<requestedExecutionLevel level=\"\"asInvoker\"\" uiAccess=\"\"false\"\"/>"
  "<dpiAwareness xmlns=\"\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\"\">PerMonitorV2</dpiAwareness>"
  "<supportedOS Id=\"\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"\"/>")
set(failures "")
foreach(pattern IN LISTS expected)
  if(NOT rc MATCHES "${pattern}")
    string(APPEND failures "\n  missing: ${pattern}")
  endif()
endforeach()
# One manifest, one icon group: nothing added by the toolchain.
string(REGEX MATCHALL "RT_MANIFEST" manifests "${rc}")
string(REGEX MATCHALL "RT_GROUP_ICON" groups "${rc}")
list(LENGTH manifests manifest_count)
list(LENGTH groups group_count)
if(NOT manifest_count EQUAL 1 OR NOT group_count EQUAL 1)
  string(APPEND failures "\n  ${manifest_count} manifests and ${group_count} icon groups, expected one of each")
endif()
if(failures)
  message(FATAL_ERROR "bervasto.exe's resources are not as they should be:${failures}")
endif()
