# Assembles the sample product's package directory at build time:
#   cmake -DSOURCE=... -DDEST=... -DMINOR=n -DAPP=... -DCOM=... -DCERTUTIL=...
#         -DRELAY=... -DICON=... -P assemble_package.cmake
# The committed files, the programs just built, and bin/Notes.txt, whose
# text changes with the version so that an upgrade visibly replaces it.
# MINOR sets the script's minor version (a newer package for the tests).
# The tests' variants also take HOLD=PROGRAM, a StartProcess of PROGRAM (a
# path below the 32-bit program folder) with "block" before the
# certificate is imported, where a test holds the run,
# and BREAK=macro|installdir|xml, one defect in the script.
foreach(variable SOURCE DEST MINOR APP COM CERTUTIL RELAY ICON)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "assemble_package.cmake needs -D${variable}=...")
  endif()
endforeach()

set(files ${DEST}/PackageFiles)
file(REMOVE_RECURSE ${DEST})
file(COPY ${SOURCE}/PackageFiles DESTINATION ${DEST})

file(READ ${SOURCE}/PackageFiles/SetupScript.xml script)
string(REPLACE "<Minor>0</Minor>" "<Minor>${MINOR}</Minor>" script "${script}")
if(DEFINED HOLD AND HOLD)
  string(REPLACE "/" "\\" HOLD "$(pf)/${HOLD}")
  string(REPLACE "    <RegCertFile Src="
    "    <StartProcess Src=\"${HOLD}\" CmdLine=\"block\" Silent=\"true\" Wait=\"true\"/>\n    <RegCertFile Src="
    script "${script}")
endif()
if(NOT DEFINED BREAK OR BREAK STREQUAL "")
elseif(BREAK STREQUAL "macro")
  string(REPLACE "<Build>7</Build>" "<Build>$(BuildNumber)</Build>" script "${script}")
elseif(BREAK STREQUAL "installdir")
  string(REGEX REPLACE "<InstallDir>[^<]*</InstallDir>" "" script "${script}")
elseif(BREAK STREQUAL "xml")
  string(REPLACE "</SetupInfo>" "</SetupInfo" script "${script}")
else()
  message(FATAL_ERROR "unknown BREAK=${BREAK}")
endif()
file(WRITE ${files}/SetupScript.xml "${script}")
file(WRITE ${files}/bin/Notes.txt "Sample Product 1.${MINOR}: release notes.\r\n")

file(COPY_FILE ${APP} ${files}/bin/SampleApp.exe)
file(MAKE_DIRECTORY ${files}/com ${files}/res)
file(COPY_FILE ${COM} ${files}/com/SampleCom.dll)
file(COPY_FILE ${ICON} ${files}/res/SampleProduct.ico)
file(COPY_FILE ${CERTUTIL} ${files}/CertToReg/certutil.exe)
file(COPY_FILE ${RELAY} ${files}/CertToReg/qRelay.exe)
