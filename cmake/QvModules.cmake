# Each source folder's headers are reachable only through the library that owns the folder. A
# library publishes a view that holds just its own folder; a target sees the views of the libraries
# it links, so an include of a folder it does not depend on fails the build instead of quietly
# turning into a dependency.
function(qv_publish_headers target folder)
    set(view ${CMAKE_BINARY_DIR}/module-headers/${folder})
    file(MAKE_DIRECTORY ${view})
    if(NOT EXISTS ${view}/${folder})
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
    endif()
    get_target_property(kind ${target} TYPE)
    if(kind STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${view})
    else()
        target_include_directories(${target} PUBLIC ${view})
    endif()
endfunction()
