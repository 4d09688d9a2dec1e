-- Starting rows of every account set.

-- The administrator holds every right; the server puts the quoted, encoded
-- password in place of the placeholder.
INSERT INTO YH (YHCODE, YHMC, YHMM, YHQX, BZ)
VALUES (1, 'admin', {{ADMIN_PASSWORD}},
        '11111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111',
        '系统管理员');

-- Fixed dictionary kinds, which no screen maintains. Their keys lie far
-- above the T_DIC_M counter (which restarts at 00000001 whenever
-- initialisation empties DH), so entries added later never collide.
-- 25: disposal methods
INSERT INTO T_DIC_M (N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO, B_SELECT, I_ORDEY, N_REMARK) VALUES ('25000001', '25', '报废', 1, 0, '');
INSERT INTO T_DIC_M (N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO, B_SELECT, I_ORDEY, N_REMARK) VALUES ('25000002', '25', '变卖', 1, 0, '');
INSERT INTO T_DIC_M (N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO, B_SELECT, I_ORDEY, N_REMARK) VALUES ('25000003', '25', '捐赠', 1, 0, '');
INSERT INTO T_DIC_M (N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO, B_SELECT, I_ORDEY, N_REMARK) VALUES ('25000004', '25', '调出', 1, 0, '');
INSERT INTO T_DIC_M (N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO, B_SELECT, I_ORDEY, N_REMARK) VALUES ('25000005', '25', '毁损', 1, 0, '');
INSERT INTO T_DIC_M (N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO, B_SELECT, I_ORDEY, N_REMARK) VALUES ('25000006', '25', '盘亏', 1, 0, '');
-- 26: request states, exactly the values the request tables store
INSERT INTO T_DIC_M (N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO, B_SELECT, I_ORDEY, N_REMARK) VALUES ('26000001', '26', '审核中', 1, 0, '');
INSERT INTO T_DIC_M (N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO, B_SELECT, I_ORDEY, N_REMARK) VALUES ('26000002', '26', '已批准', 1, 0, '');
INSERT INTO T_DIC_M (N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO, B_SELECT, I_ORDEY, N_REMARK) VALUES ('26000003', '26', '未通过', 1, 0, '');
-- 27: repair categories
INSERT INTO T_DIC_M (N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO, B_SELECT, I_ORDEY, N_REMARK) VALUES ('27000001', '27', '日常维修', 1, 0, '');
INSERT INTO T_DIC_M (N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO, B_SELECT, I_ORDEY, N_REMARK) VALUES ('27000002', '27', '故障维修', 1, 0, '');
INSERT INTO T_DIC_M (N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO, B_SELECT, I_ORDEY, N_REMARK) VALUES ('27000003', '27', '大修', 1, 0, '');
INSERT INTO T_DIC_M (N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO, B_SELECT, I_ORDEY, N_REMARK) VALUES ('27000004', '27', '更换部件', 1, 0, '');
INSERT INTO T_DIC_M (N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO, B_SELECT, I_ORDEY, N_REMARK) VALUES ('27000005', '27', '其他', 1, 0, '');
-- 28: approval urgencies; none is a substring of another, since the
-- repair query filters them with like
INSERT INTO T_DIC_M (N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO, B_SELECT, I_ORDEY, N_REMARK) VALUES ('28000001', '28', '特急', 1, 0, '');
INSERT INTO T_DIC_M (N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO, B_SELECT, I_ORDEY, N_REMARK) VALUES ('28000002', '28', '紧急', 1, 0, '');
INSERT INTO T_DIC_M (N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO, B_SELECT, I_ORDEY, N_REMARK) VALUES ('28000003', '28', '一般', 1, 0, '');

-- Contacts can only be added under a named category.
INSERT INTO DNLB (DNLBCODE, DNLBMC, BZ) VALUES (1, '本单位职员', '');
INSERT INTO DNLB (DNLBCODE, DNLBMC, BZ) VALUES (2, '外部联系人', '');
