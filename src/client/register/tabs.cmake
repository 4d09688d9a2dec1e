# The card's tabs: depreciation schedule, accessory items, picture.
add_library(assetregistertabs STATIC
    ${CMAKE_CURRENT_LIST_DIR}/accessorytab.cpp ${CMAKE_CURRENT_LIST_DIR}/accessorytab.h
    ${CMAKE_CURRENT_LIST_DIR}/depreciation.cpp ${CMAKE_CURRENT_LIST_DIR}/depreciation.h
    ${CMAKE_CURRENT_LIST_DIR}/depreciationtab.cpp ${CMAKE_CURRENT_LIST_DIR}/depreciationtab.h
    ${CMAKE_CURRENT_LIST_DIR}/depreciationtaken.cpp ${CMAKE_CURRENT_LIST_DIR}/depreciationtaken.h
    ${CMAKE_CURRENT_LIST_DIR}/picturetab.cpp ${CMAKE_CURRENT_LIST_DIR}/picturetab.h
    ${CMAKE_CURRENT_LIST_DIR}/tfrmgdzcdengjifushu.cpp ${CMAKE_CURRENT_LIST_DIR}/tfrmgdzcdengjifushu.h
)
target_include_directories(assetregistertabs PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# The accessory list prints through the shared print menu.
target_link_libraries(assetregistertabs PUBLIC assetclientcommon assetclientshell assetprinting)
