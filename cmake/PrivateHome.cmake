# Private XDG folders for a program that a build test runs: HOME is emptied
# and made again with its config, data, cache and runtime folders (the
# runtime one for its owner only), and the XDG variables name them.
function(velmora_private_home home)
  file(REMOVE_RECURSE "${home}")
  file(MAKE_DIRECTORY "${home}/config" "${home}/data" "${home}/cache" "${home}/runtime")
  file(CHMOD "${home}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(ENV{XDG_CONFIG_HOME} "${home}/config")
  set(ENV{XDG_DATA_HOME} "${home}/data")
  set(ENV{XDG_CACHE_HOME} "${home}/cache")
  set(ENV{XDG_RUNTIME_DIR} "${home}/runtime")
endfunction()

# The same, for a program started offscreen, timed (VELMORA_STARTUP_TIME=1)
# and told to quit right after its start.
function(velmora_private_home_for_a_timed_start home)
  velmora_private_home("${home}")
  set(ENV{QT_QPA_PLATFORM} "offscreen")
  set(ENV{VELMORA_STARTUP_TIME} "1")
  set(ENV{VELMORA_QUIT_AFTER_START} "1")
endfunction()
