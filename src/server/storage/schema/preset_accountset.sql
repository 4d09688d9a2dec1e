-- Standard rows of the voucher tables (upgrade_accountset.sql), in SQL both
-- engines run. Applied after the upgrade each time a set is opened: the
-- accounts only to an empty chart, each mapping only where its row is
-- missing (the screen empties mappings, never deletes them). Backups and
-- restores build their files without these, so the copied rows never meet
-- them.

-- The accounts fixed assets post to, with the enterprise accounting
-- standard's codes.
INSERT INTO T_ZC_KM (N_KM_CODE, N_KM_NAME)
SELECT N_KM_CODE, N_KM_NAME FROM (
    SELECT '1002' AS N_KM_CODE, '银行存款' AS N_KM_NAME
    UNION ALL SELECT '1601', '固定资产'
    UNION ALL SELECT '1602', '累计折旧'
    UNION ALL SELECT '1604', '在建工程'
    UNION ALL SELECT '1606', '固定资产清理'
    UNION ALL SELECT '1901', '待处理财产损溢'
    UNION ALL SELECT '2202', '应付账款'
    UNION ALL SELECT '4001', '实收资本'
    UNION ALL SELECT '5101', '制造费用'
    UNION ALL SELECT '6301', '营业外收入'
    UNION ALL SELECT '6601', '销售费用'
    UNION ALL SELECT '6602', '管理费用'
    UNION ALL SELECT '6711', '营业外支出'
    UNION ALL SELECT '6901', '以前年度损益调整'
) AS preset WHERE NOT EXISTS (SELECT 1 FROM T_ZC_KM);

-- Every asset type takes 固定资产 and 累计折旧 until told otherwise; disposals
-- and stock-take differences go through the standard accounts.
INSERT INTO T_ZC_KM_DZ (N_DZ_KIND, N_DZ_KEY, N_KM_CODE, N_KM_CODE2) SELECT '类别', '0', '1601', '1602'
    WHERE NOT EXISTS (SELECT 1 FROM T_ZC_KM_DZ WHERE N_DZ_KIND = '类别' AND N_DZ_KEY = '0');
INSERT INTO T_ZC_KM_DZ (N_DZ_KIND, N_DZ_KEY, N_KM_CODE, N_KM_CODE2) SELECT '业务', '清理', '1606', ''
    WHERE NOT EXISTS (SELECT 1 FROM T_ZC_KM_DZ WHERE N_DZ_KIND = '业务' AND N_DZ_KEY = '清理');
INSERT INTO T_ZC_KM_DZ (N_DZ_KIND, N_DZ_KEY, N_KM_CODE, N_KM_CODE2) SELECT '业务', '盘亏', '1901', ''
    WHERE NOT EXISTS (SELECT 1 FROM T_ZC_KM_DZ WHERE N_DZ_KIND = '业务' AND N_DZ_KEY = '盘亏');
INSERT INTO T_ZC_KM_DZ (N_DZ_KIND, N_DZ_KEY, N_KM_CODE, N_KM_CODE2) SELECT '业务', '盘盈', '6901', ''
    WHERE NOT EXISTS (SELECT 1 FROM T_ZC_KM_DZ WHERE N_DZ_KIND = '业务' AND N_DZ_KEY = '盘盈');
