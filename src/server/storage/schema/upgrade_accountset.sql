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

-- Row version: every write of a row by the client adds one, and every
-- modify and delete names the version it loaded, so a row another
-- workstation changed meanwhile is never overwritten (users, YH, are
-- read through a view on PostgreSQL and have none). SQLite has no
-- "add column if not exists": the server runs each of these only when the
-- column is missing.
ALTER TABLE DH ADD COLUMN I_VERSION INTEGER NOT NULL DEFAULT 0;
ALTER TABLE T_ZC_TYPE ADD COLUMN I_VERSION INTEGER NOT NULL DEFAULT 0;
ALTER TABLE JCGL_BMWH ADD COLUMN I_VERSION INTEGER NOT NULL DEFAULT 0;
ALTER TABLE T_ZC_GONGYINGS ADD COLUMN I_VERSION INTEGER NOT NULL DEFAULT 0;
ALTER TABLE T_DIC_M ADD COLUMN I_VERSION INTEGER NOT NULL DEFAULT 0;
ALTER TABLE T_ENTERPRISE ADD COLUMN I_VERSION INTEGER NOT NULL DEFAULT 0;
ALTER TABLE T_ZC_ZHEJIOU ADD COLUMN I_VERSION INTEGER NOT NULL DEFAULT 0;
ALTER TABLE T_ZC_FS ADD COLUMN I_VERSION INTEGER NOT NULL DEFAULT 0;
ALTER TABLE T_ZC_SG ADD COLUMN I_VERSION INTEGER NOT NULL DEFAULT 0;
ALTER TABLE T_ZC_ZYSQ ADD COLUMN I_VERSION INTEGER NOT NULL DEFAULT 0;
ALTER TABLE T_ZC_BFSQ ADD COLUMN I_VERSION INTEGER NOT NULL DEFAULT 0;
ALTER TABLE T_ZC_JC ADD COLUMN I_VERSION INTEGER NOT NULL DEFAULT 0;
ALTER TABLE T_ZC_SQXL ADD COLUMN I_VERSION INTEGER NOT NULL DEFAULT 0;
ALTER TABLE T_ZC_BY ADD COLUMN I_VERSION INTEGER NOT NULL DEFAULT 0;
ALTER TABLE T_ZC_JX ADD COLUMN I_VERSION INTEGER NOT NULL DEFAULT 0;
ALTER TABLE T_ZC_PD ADD COLUMN I_VERSION INTEGER NOT NULL DEFAULT 0;
ALTER TABLE T_ZC_PD_DATA ADD COLUMN I_VERSION INTEGER NOT NULL DEFAULT 0;
ALTER TABLE T_ZC_HZ ADD COLUMN I_VERSION INTEGER NOT NULL DEFAULT 0;
ALTER TABLE DNLB ADD COLUMN I_VERSION INTEGER NOT NULL DEFAULT 0;
ALTER TABLE DN ADD COLUMN I_VERSION INTEGER NOT NULL DEFAULT 0;
ALTER TABLE T_ZC_PD_SCAN ADD COLUMN I_VERSION INTEGER NOT NULL DEFAULT 0;

-- Monthly depreciation: one row per asset and posted month (period
-- yyyy-MM), with what the asset was at the run; a month's rows are
-- replaced by a new run until the month is closed.
CREATE TABLE IF NOT EXISTS T_ZC_ZJ_MONTH (
    N_PERIOD      TEXT COLLATE NOCASE,
    N_ZC_ID       TEXT COLLATE NOCASE,
    N_M_ID        TEXT COLLATE NOCASE,
    N_LB_ID       TEXT COLLATE NOCASE,
    N_ZL_ID       TEXT COLLATE NOCASE,
    N_BUMEN       TEXT COLLATE NOCASE,
    N_ZJ_TYPE     TEXT COLLATE NOCASE,
    F_WORK        REAL,
    F_WORK_A      REAL,
    F_ZJ_MONEY    REAL,
    F_ZJ_A_MONEY  REAL,
    F_ZJ_Y_MONEY  REAL,
    I_VERSION     INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (N_PERIOD, N_ZC_ID)
);
CREATE INDEX IF NOT EXISTS T_ZC_ZJ_MONTH_ASSET ON T_ZC_ZJ_MONTH (N_ZC_ID, N_PERIOD);

-- The last run of each month that has one: two workstations running a
-- month at once queue on this row.
CREATE TABLE IF NOT EXISTS T_ZC_ZJ_RUN (
    N_PERIOD      TEXT COLLATE NOCASE PRIMARY KEY,
    I_ZJ_COUNT    INTEGER,
    F_ZJ_MONEY    REAL,
    D_REG_DATE    DATE,
    N_REG_NAME    TEXT COLLATE NOCASE,
    I_VERSION     INTEGER NOT NULL DEFAULT 0
);

-- Closed months: read-only, reopened only from the last one back.
CREATE TABLE IF NOT EXISTS T_ZC_ZJ_CLOSE (
    N_PERIOD      TEXT COLLATE NOCASE PRIMARY KEY,
    D_REG_DATE    DATE,
    N_REG_NAME    TEXT COLLATE NOCASE,
    I_VERSION     INTEGER NOT NULL DEFAULT 0
);

-- The id a phone gives each scan: one sent again (after a lost answer or
-- from its offline queue) is found and never counted twice.
ALTER TABLE T_ZC_PD_SCAN ADD COLUMN N_SCAN_UID TEXT COLLATE NOCASE;

-- The last asset import, kept so it can be undone: one row per card or
-- reference row it added or updated; an updated card's previous values
-- (and schedule) as JSON in N_OLD, and the row version it left.
CREATE TABLE IF NOT EXISTS T_ZC_DR (
    N_DR_ID       TEXT COLLATE NOCASE,
    I_NO          INTEGER,
    N_TABLE       TEXT COLLATE NOCASE,
    N_KEY         TEXT COLLATE NOCASE,
    N_KIND        TEXT COLLATE NOCASE,
    N_OLD         TEXT,
    I_ROW_VERSION INTEGER,
    N_REG_ID_FK   TEXT COLLATE NOCASE,
    N_REG_NAME    TEXT COLLATE NOCASE,
    D_REG_DATE    DATE,
    I_VERSION     INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (N_DR_ID, I_NO)
);

-- A scan looks for its asset among the stock-take's scans.
CREATE INDEX IF NOT EXISTS T_ZC_PD_SCAN_ASSET ON T_ZC_PD_SCAN (N_PD_ID_FK, N_ZC_ID);

-- A change or disposal request keeps the state its asset had before the
-- request held it, so deleting the request or moving it to another asset
-- gives the asset that state back.
ALTER TABLE T_ZC_ZYSQ ADD COLUMN N_ZC_STATE_Old TEXT COLLATE NOCASE;
ALTER TABLE T_ZC_BFSQ ADD COLUMN N_ZC_STATE_Old TEXT COLLATE NOCASE;

-- The audit trail: one record for each committed change (and each restore),
-- written by the server below every client statement and read only through
-- its methods. Each record's hash covers its content and the record before.
CREATE TABLE IF NOT EXISTS asset_audit (
    id         INTEGER PRIMARY KEY,
    batch      INTEGER NOT NULL,
    at         TEXT NOT NULL,
    user_name  TEXT,
    computer   TEXT,
    address    TEXT,
    table_name TEXT,
    row_key    TEXT,
    kind       TEXT NOT NULL,
    changes    TEXT,
    previous   TEXT NOT NULL,
    hash       TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS asset_audit_row ON asset_audit (table_name, row_key);
CREATE INDEX IF NOT EXISTS asset_audit_batch ON asset_audit (batch);

-- The chart of accounts vouchers post to (enterprise accounting standard
-- codes): a detail account's code is its parent's and two digits more
-- (660201 折旧费 under 6602 管理费用). The standard accounts and mappings
-- come from preset_accountset.sql.
CREATE TABLE IF NOT EXISTS T_ZC_KM (
    N_KM_CODE     TEXT COLLATE NOCASE PRIMARY KEY,
    N_KM_NAME     TEXT COLLATE NOCASE,
    I_VERSION     INTEGER NOT NULL DEFAULT 0
);

-- Which account a voucher line takes: kind 类别 (key N_TYPE_Z_ID, '0' for
-- every type: the asset account and, in N_KM_CODE2, the accumulated
-- depreciation account), 部门 (key BMCODE, 'BM' for every department: the
-- depreciation expense account), 来源 (key the source's text: the credit of
-- an addition) and 业务 (清理, 盘亏, 盘盈). A type or department without a
-- row inherits its parent's. Rows are emptied, never deleted.
CREATE TABLE IF NOT EXISTS T_ZC_KM_DZ (
    N_DZ_KIND     TEXT COLLATE NOCASE,
    N_DZ_KEY      TEXT COLLATE NOCASE,
    N_KM_CODE     TEXT COLLATE NOCASE,
    N_KM_CODE2    TEXT COLLATE NOCASE,
    I_VERSION     INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (N_DZ_KIND, N_DZ_KEY)
);

-- Months whose vouchers were marked 已导出: the fingerprint of their lines
-- then, so a later change of the month's documents or run shows.
CREATE TABLE IF NOT EXISTS T_ZC_PZ_DC (
    N_PERIOD      TEXT COLLATE NOCASE PRIMARY KEY,
    N_HASH        TEXT,
    I_PZ_COUNT    INTEGER,
    F_PZ_MONEY    REAL,
    D_REG_DATE    DATE,
    N_REG_NAME    TEXT COLLATE NOCASE,
    I_VERSION     INTEGER NOT NULL DEFAULT 0
);
