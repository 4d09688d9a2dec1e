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
