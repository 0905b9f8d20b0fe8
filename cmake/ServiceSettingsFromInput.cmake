# Runs PROGRAM --set-service-settings with name=value lines on its standard
# input, in private XDG folders under WORK, and checks what the settings file
# holds: the values, never the mail password in the clear; a wrong line
# stores nothing and is told without its value (cmake -P).
cmake_minimum_required(VERSION 3.25)
set(home "${WORK}/service-settings-input")
include("${CMAKE_CURRENT_LIST_DIR}/PrivateHome.cmake")
velmora_private_home("${home}")
set(ini "${home}/config/Velmora/Velmora.ini")

file(WRITE "${home}/good.txt" "server=127.0.0.1\nport=2525\naccount=mailer@velmora.test\npassword=Pa55-word\n"
                             "sender=service@velmora.test\ncontact=advice@velmora.test\ncontact-phone=010-62000000\n")
execute_process(COMMAND "${PROGRAM}" --set-service-settings INPUT_FILE "${home}/good.txt" RESULT_VARIABLE rc
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the settings were refused (${rc}): ${err}")
endif()
file(READ "${ini}" stored)
foreach(expected "SERVER=127.0.0.1" "PORT=2525" "SENDER=service@velmora.test" "CONTACT=advice@velmora.test"
                 "CONTACTPHONE=010-62000000")
  string(FIND "${stored}" "${expected}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${expected} is not in the settings:\n${stored}")
  endif()
endforeach()
string(FIND "${stored}" "Pa55-word" clear)
if(NOT clear LESS 0)
  message(FATAL_ERROR "the mail password is in the settings in the clear")
endif()

file(WRITE "${home}/wrong.txt" "password=Other-9\nport=0\n")
execute_process(COMMAND "${PROGRAM}" --set-service-settings INPUT_FILE "${home}/wrong.txt" RESULT_VARIABLE rc
                ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "a wrong port was taken")
endif()
string(FIND "${err}" "Other-9" echoed)
if(NOT echoed LESS 0)
  message(FATAL_ERROR "the error repeats a value: ${err}")
endif()
file(READ "${ini}" after)
if(NOT after STREQUAL stored)
  message(FATAL_ERROR "a refused input changed the settings")
endif()
file(REMOVE_RECURSE "${home}")
message(STATUS "the service settings given on standard input are stored, the password sealed")
