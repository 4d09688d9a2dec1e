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

-- Monthly depreciation: one row per asset and posted month (period
-- yyyy-MM), with what the asset was at the run; a month's rows are
-- replaced by a new run until the month is closed. Period and key are
-- plain text: digits and generated keys, and their two indexes take a
-- whole register every month.
CREATE TABLE IF NOT EXISTS T_ZC_ZJ_MONTH (
    N_PERIOD      text,
    N_ZC_ID       text,
    N_M_ID        citext,
    N_LB_ID       citext,
    N_ZL_ID       citext,
    N_BUMEN       citext,
    N_ZJ_TYPE     citext,
    F_WORK        double precision,
    F_WORK_A      double precision,
    F_ZJ_MONEY    double precision,
    F_ZJ_A_MONEY  double precision,
    F_ZJ_Y_MONEY  double precision,
    I_VERSION     bigint NOT NULL DEFAULT 0,
    PRIMARY KEY (N_PERIOD, N_ZC_ID)
);
CREATE INDEX IF NOT EXISTS T_ZC_ZJ_MONTH_ASSET ON T_ZC_ZJ_MONTH (N_ZC_ID, N_PERIOD);

-- The last run of each month that has one: two workstations running a
-- month at once queue on this row.
CREATE TABLE IF NOT EXISTS T_ZC_ZJ_RUN (
    N_PERIOD      citext PRIMARY KEY,
    I_ZJ_COUNT    bigint,
    F_ZJ_MONEY    double precision,
    D_REG_DATE    jetdate,
    N_REG_NAME    citext,
    I_VERSION     bigint NOT NULL DEFAULT 0
);

-- Closed months: read-only, reopened only from the last one back.
CREATE TABLE IF NOT EXISTS T_ZC_ZJ_CLOSE (
    N_PERIOD      citext PRIMARY KEY,
    D_REG_DATE    jetdate,
    N_REG_NAME    citext,
    I_VERSION     bigint NOT NULL DEFAULT 0
);

-- The id a phone gives each scan: one sent again (after a lost answer or
-- from its offline queue) is found and never counted twice.
DO $$
BEGIN
    IF NOT EXISTS (
            SELECT 1 FROM pg_attribute
            WHERE attrelid = to_regclass('t_zc_pd_scan') AND attname = 'n_scan_uid' AND NOT attisdropped) THEN
        ALTER TABLE t_zc_pd_scan ADD COLUMN n_scan_uid citext;
    END IF;
END $$;

-- The last asset import, kept so it can be undone: one row per card or
-- reference row it added or updated; an updated card's previous values
-- (and schedule) as JSON in N_OLD, and the row version it left.
CREATE TABLE IF NOT EXISTS T_ZC_DR (
    N_DR_ID       citext,
    I_NO          bigint,
    N_TABLE       citext,
    N_KEY         citext,
    N_KIND        citext,
    N_OLD         text,
    I_ROW_VERSION bigint,
    N_REG_ID_FK   citext,
    N_REG_NAME    citext,
    D_REG_DATE    jetdate,
    I_VERSION     bigint NOT NULL DEFAULT 0,
    PRIMARY KEY (N_DR_ID, I_NO)
);

-- A scan looks for its asset among the stock-take's scans.
CREATE INDEX IF NOT EXISTS T_ZC_PD_SCAN_ASSET ON T_ZC_PD_SCAN (N_PD_ID_FK, N_ZC_ID);

-- A change or disposal request keeps the state its asset had before the
-- request held it, so deleting the request or moving it to another asset
-- gives the asset that state back.
DO $$
DECLARE
    t text;
BEGIN
    FOREACH t IN ARRAY ARRAY['t_zc_zysq', 't_zc_bfsq'] LOOP
        IF to_regclass(t) IS NOT NULL AND NOT EXISTS (
                SELECT 1 FROM pg_attribute
                WHERE attrelid = to_regclass(t) AND attname = 'n_zc_state_old' AND NOT attisdropped) THEN
            EXECUTE format('ALTER TABLE %I ADD COLUMN n_zc_state_old citext', t);
        END IF;
    END LOOP;
END $$;

-- The chart of accounts vouchers post to (enterprise accounting standard
-- codes): a detail account's code is its parent's and two digits more
-- (660201 折旧费 under 6602 管理费用). The standard accounts and mappings
-- come from ../preset_accountset.sql.
CREATE TABLE IF NOT EXISTS T_ZC_KM (
    N_KM_CODE     citext PRIMARY KEY,
    N_KM_NAME     citext,
    I_VERSION     bigint NOT NULL DEFAULT 0
);

-- Which account a voucher line takes: kind 类别 (key N_TYPE_Z_ID, '0' for
-- every type: the asset account and, in N_KM_CODE2, the accumulated
-- depreciation account), 部门 (key BMCODE, 'BM' for every department: the
-- depreciation expense account), 来源 (key the source's text: the credit of
-- an addition) and 业务 (清理, 盘亏, 盘盈). A type or department without a
-- row inherits its parent's. Rows are emptied, never deleted.
CREATE TABLE IF NOT EXISTS T_ZC_KM_DZ (
    N_DZ_KIND     citext,
    N_DZ_KEY      citext,
    N_KM_CODE     citext,
    N_KM_CODE2    citext,
    I_VERSION     bigint NOT NULL DEFAULT 0,
    PRIMARY KEY (N_DZ_KIND, N_DZ_KEY)
);

-- Months whose vouchers were marked 已导出: the fingerprint of their lines
-- then, so a later change of the month's documents or run shows.
CREATE TABLE IF NOT EXISTS T_ZC_PZ_DC (
    N_PERIOD      citext PRIMARY KEY,
    N_HASH        text,
    I_PZ_COUNT    bigint,
    F_PZ_MONEY    double precision,
    D_REG_DATE    jetdate,
    N_REG_NAME    citext,
    I_VERSION     bigint NOT NULL DEFAULT 0
);

-- The audit trail (see ../upgrade_accountset.sql): the table, closed to
-- client roles, and a row trigger on every table of an account set.
-- Made only where missing: opening a set must not wait for the locks of the
-- transactions writing the trail.
DO $$
BEGIN
    IF to_regclass('asset_audit') IS NULL THEN
        CREATE TABLE asset_audit (
            id         bigint PRIMARY KEY,
            batch      bigint NOT NULL,
            at         text NOT NULL,
            user_name  text,
            computer   text,
            address    text,
            table_name text,
            row_key    text,
            kind       text NOT NULL,
            changes    text,
            previous   text,
            hash       text
        );
        CREATE INDEX asset_audit_row ON asset_audit (table_name, row_key);
        CREATE INDEX asset_audit_batch ON asset_audit (batch);
        REVOKE ALL ON asset_audit FROM PUBLIC, asset_client, asset_usermanager, asset_anonymous;
    END IF;
    -- Records are numbered by a sequence and chained later (sealed): the
    -- seal row holds the chain's end and the horizon past which a missing
    -- number is known to belong to a transaction that did not commit.
    IF to_regclass('asset_audit_seal') IS NULL THEN
        CREATE TABLE asset_audit_seal (
            last_id      bigint NOT NULL,
            last_hash    text NOT NULL,
            horizon_id   bigint NOT NULL,
            horizon_xmax bigint NOT NULL
        );
        REVOKE ALL ON asset_audit_seal FROM PUBLIC, asset_client, asset_usermanager, asset_anonymous;
        -- A trail from before sealing was chained as it was written.
        ALTER TABLE asset_audit ALTER COLUMN previous DROP NOT NULL, ALTER COLUMN hash DROP NOT NULL;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM asset_audit_seal) THEN
        INSERT INTO asset_audit_seal VALUES (0, repeat('0', 64), 0, 0);
    END IF;
    IF to_regclass('asset_audit_id') IS NULL THEN
        CREATE SEQUENCE asset_audit_id;
        PERFORM setval('asset_audit_id', coalesce((SELECT max(id) FROM asset_audit), 0) + 1, false);
        REVOKE ALL ON SEQUENCE asset_audit_id FROM PUBLIC, asset_client, asset_usermanager, asset_anonymous;
    END IF;
END $$;
-- Inserts and deletes are recorded a statement at a time (transition
-- tables), updates row by row. (Sets made before this had other triggers;
-- they are replaced once.)
DO $$
DECLARE
    t record;
    keys text;
BEGIN
    IF current_schema() NOT LIKE 'set%' THEN
        RETURN;
    END IF;
    FOR t IN SELECT c.oid, c.relname FROM pg_class c
             WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind = 'r'
               AND c.relname NOT IN ('asset_audit', 'asset_audit_seal')
               AND NOT EXISTS (SELECT 1 FROM pg_trigger g WHERE g.tgrelid = c.oid AND g.tgname = 'asset_audit_insert') LOOP
        EXECUTE format('DROP TRIGGER IF EXISTS asset_audit_lock ON %I', t.relname);
        EXECUTE format('DROP TRIGGER IF EXISTS asset_audit ON %I', t.relname);
        SELECT string_agg(quote_literal(a.attname), ', ' ORDER BY k.n) INTO keys
            FROM pg_index i CROSS JOIN LATERAL unnest(i.indkey) WITH ORDINALITY AS k(attnum, n)
            JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum
            WHERE i.indrelid = t.oid AND i.indisprimary;
        EXECUTE format('CREATE TRIGGER asset_audit AFTER UPDATE ON %I FOR EACH ROW '
                       'EXECUTE FUNCTION public.asset_audit_record(%s)', t.relname, coalesce(keys, ''));
        EXECUTE format('CREATE TRIGGER asset_audit_insert AFTER INSERT ON %I REFERENCING NEW TABLE AS asset_new_rows '
                       'FOR EACH STATEMENT EXECUTE FUNCTION public.asset_audit_rows(%s)', t.relname, coalesce(keys, ''));
        EXECUTE format('CREATE TRIGGER asset_audit_delete AFTER DELETE ON %I REFERENCING OLD TABLE AS asset_old_rows '
                       'FOR EACH STATEMENT EXECUTE FUNCTION public.asset_audit_rows(%s)', t.relname, coalesce(keys, ''));
    END LOOP;
END $$;
