# Repair requests, maintenance, overhauls, their queries and the request picker.
target_sources(assetcustody PRIVATE
    assetfields.cpp assetfields.h
    tfrmgdzc_jianxiu.cpp tfrmgdzc_jianxiu.h
    tfrmgdzc_jianxiu_qry.cpp tfrmgdzc_jianxiu_qry.h
    tfrmgdzcbaoyang.cpp tfrmgdzcbaoyang.h
    tfrmgdzcbaoyang_qry.cpp tfrmgdzcbaoyang_qry.h
    tfrmgdzcweixiu.cpp tfrmgdzcweixiu.h
    tfrmgdzcweixiu_qry.cpp tfrmgdzcweixiu_qry.h
    tfrmselect_qingxiu.cpp tfrmselect_qingxiu.h
    upkeepdocument.cpp upkeepdocument.h
    upkeepquery.cpp upkeepquery.h
    upkeepscreens.cpp upkeepscreens.h
    upkeeptransitions.cpp upkeeptransitions.h
)
