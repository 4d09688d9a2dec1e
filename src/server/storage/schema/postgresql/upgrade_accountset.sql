-- PostgreSQL form of ../upgrade_accountset.sql (keep the two in step).
-- Tables added after the first account sets were made. Every statement may
-- run again on a file that already has it: applied when a new master is
-- built and each time a connection opens an account set (older files and
-- restored backups catch up then).

-- Assets counted by scanning during a stock-take: every barcode entered,
-- in scan order, with what it counted as.
CREATE TABLE IF NOT EXISTS T_ZC_PD_SCAN (
    N_PD_ID_FK    citext,
    I_SCAN_NO     bigint,
    N_SCAN_CODE   citext,
    N_ZC_ID       citext,
    N_M_ID        citext,
    N_ZC_NAME     citext,
    N_BUMEN       citext,
    N_SCAN_RESULT citext,
    D_SCAN_DATE   jetdate,
    PRIMARY KEY (N_PD_ID_FK, I_SCAN_NO)
);

-- Row version: every write of a row by the client adds one, and every
-- modify and delete names the version it loaded, so a row another
-- workstation changed meanwhile is never overwritten (users, YH, are
-- read through a view here and have none). Added only where missing, so
-- opening a set takes no table lock once it has them.
DO $$
DECLARE
    t text;
BEGIN
    FOREACH t IN ARRAY ARRAY[
        'dh', 't_zc_type', 'jcgl_bmwh', 't_zc_gongyings', 't_dic_m',
        't_enterprise', 't_zc_zhejiou', 't_zc_fs', 't_zc_sg', 't_zc_zysq', 't_zc_bfsq',
        't_zc_jc', 't_zc_sqxl', 't_zc_by', 't_zc_jx', 't_zc_pd', 't_zc_pd_data',
        't_zc_hz', 'dnlb', 'dn', 't_zc_pd_scan'] LOOP
        IF to_regclass(t) IS NOT NULL AND NOT EXISTS (
                SELECT 1 FROM pg_attribute
                WHERE attrelid = to_regclass(t) AND attname = 'i_version' AND NOT attisdropped) THEN
            EXECUTE format('ALTER TABLE %I ADD COLUMN i_version bigint NOT NULL DEFAULT 0', t);
        END IF;
    END LOOP;
END $$;
