-- Tables added after the first account sets were made. Every statement may
-- run again on a file that already has it: applied when a new master is
-- built and each time a connection opens an account set (older files and
-- restored backups catch up then).

-- Assets counted by scanning during a stock-take: every barcode entered,
-- in scan order, with what it counted as.
CREATE TABLE IF NOT EXISTS T_ZC_PD_SCAN (
    N_PD_ID_FK    TEXT COLLATE NOCASE,
    I_SCAN_NO     INTEGER,
    N_SCAN_CODE   TEXT COLLATE NOCASE,
    N_ZC_ID       TEXT COLLATE NOCASE,
    N_M_ID        TEXT COLLATE NOCASE,
    N_ZC_NAME     TEXT COLLATE NOCASE,
    N_BUMEN       TEXT COLLATE NOCASE,
    N_SCAN_RESULT TEXT COLLATE NOCASE,
    D_SCAN_DATE   DATE,
    PRIMARY KEY (N_PD_ID_FK, I_SCAN_NO)
);
