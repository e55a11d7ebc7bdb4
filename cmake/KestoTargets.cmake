# Helpers shared by the folders' CMakeLists.

# The warning flags of our own targets, per compiler.
function(kesto_warnings target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -Wall -Wextra)
    elseif(MSVC)
        target_compile_options(${target} PRIVATE /W4)
    endif()
endfunction()

# A static library of one folder: its sources, its warnings, and the project root on the include path
# (headers are included as "folder/name.h").
function(kesto_library target)
    add_library(${target} STATIC ${ARGN})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    kesto_warnings(${target})
endfunction()

# Links the whole of a folder's library, every object of it, into a program of its own that uses only
# the libraries the folder declares: a symbol taken from a folder it must not depend on fails this link.
function(kesto_link_check library)
    add_executable(linkcheck_${library} ${PROJECT_SOURCE_DIR}/cmake/linkcheck.cpp)
    target_link_libraries(linkcheck_${library} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
endfunction()

# A QtTest or benchmark program.
function(kesto_test_program target)
    qt_add_executable(${target} ${ARGN})
    set_target_properties(${target} PROPERTIES MACOSX_BUNDLE OFF WIN32_EXECUTABLE OFF)
    kesto_warnings(${target})
endfunction()
