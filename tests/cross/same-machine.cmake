# A cross-build whose target is this same machine: CMake then counts every program the build
# makes as the target's, which it cannot run, so the build must take its tools from the host
# (tools/ci-builds.sh host-tools).
set(CMAKE_SYSTEM_NAME ${CMAKE_HOST_SYSTEM_NAME})
set(CMAKE_SYSTEM_PROCESSOR ${CMAKE_HOST_SYSTEM_PROCESSOR})
