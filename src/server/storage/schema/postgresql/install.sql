-- What every database of an installation holds besides the schemas of its
-- account sets, master and log. Runs at each start under an exclusive
-- advisory lock; every statement may run again.

CREATE EXTENSION IF NOT EXISTS citext WITH SCHEMA public;

-- Dates stay the yyyy-MM-dd texts the clients write and compare.
DO $$ BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_type WHERE typname = 'jetdate' AND typnamespace = 'public'::regnamespace) THEN
        CREATE DOMAIN public.jetdate AS text;
    END IF;
    -- Clients write 1/0 (and Jet's -1) into boolean columns.
    IF NOT EXISTS (SELECT 1 FROM pg_type WHERE typname = 'jetbool' AND typnamespace = 'public'::regnamespace) THEN
        CREATE DOMAIN public.jetbool AS integer;
    END IF;
END $$;

-- Which schema holds each database: -1 the log, 0 the master, 1-10 the
-- account sets. Replacing a set switches its row in one transaction.
CREATE TABLE IF NOT EXISTS public.asset_store (
    number      integer PRIMARY KEY,
    schema_name text NOT NULL UNIQUE
);
CREATE SEQUENCE IF NOT EXISTS public.asset_generation;

-- One row per database; "BeginTrans" locks its row so writers queue.
CREATE TABLE IF NOT EXISTS public.asset_writer (number integer PRIMARY KEY);
INSERT INTO public.asset_writer (number)
    SELECT n FROM generate_series(-1, 10) AS n ON CONFLICT DO NOTHING;

CREATE OR REPLACE FUNCTION public.asset_lock_writer(n integer) RETURNS void
    LANGUAGE sql SECURITY DEFINER SET search_path = public
    AS $$ SELECT 1 FROM public.asset_writer WHERE number = n FOR UPDATE $$;

-- Roles of client statements: data only, no users' table writes unless the
-- user manages users, only the account-set list before signing in. Roles
-- belong to the whole cluster, where other installations may be starting.
DO $$
DECLARE
    role text;
BEGIN
    FOREACH role IN ARRAY ARRAY['asset_client', 'asset_usermanager', 'asset_anonymous'] LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = role) THEN
            BEGIN
                EXECUTE format('CREATE ROLE %I NOLOGIN', role);
            EXCEPTION WHEN duplicate_object OR unique_violation THEN
                NULL;
            END;
        END IF;
        IF NOT pg_has_role(current_user, role, 'MEMBER') THEN
            BEGIN
                EXECUTE format('GRANT %I TO %I', role, current_user);
            EXCEPTION WHEN duplicate_object OR unique_violation THEN
                NULL;
            END;
        END IF;
    END LOOP;
END $$;
GRANT EXECUTE ON FUNCTION public.asset_lock_writer(integer) TO asset_client, asset_usermanager, asset_anonymous;

-- SQLite's typeof(): how a value is stored.
CREATE OR REPLACE FUNCTION public.typeof(v anyelement) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN v IS NULL THEN 'null'
        WHEN pg_typeof(v) IN ('bigint'::regtype, 'integer'::regtype, 'smallint'::regtype) THEN 'integer'
        WHEN pg_typeof(v) IN ('double precision'::regtype, 'real'::regtype, 'numeric'::regtype) THEN 'real'
        WHEN pg_typeof(v) = 'bytea'::regtype THEN 'blob'
        ELSE 'text'
    END $$;
CREATE OR REPLACE FUNCTION public.typeof(v text) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN v IS NULL THEN 'null' ELSE 'text' END $$;

-- SQLite's zeroblob(n): n zero bytes, no more than a client could send
-- (64 MiB), as SQLite's length limit has it.
CREATE OR REPLACE FUNCTION public.zeroblob(n bigint) RETURNS bytea
    LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF n > 67108864 THEN
        RAISE EXCEPTION 'string or blob too big';
    END IF;
    RETURN decode(repeat('00', greatest(n, 0)::int), 'hex');
END $$;

-- Jet's date parts: "yyyy-mm-dd", "yyyy/m/d", each with an optional time.
CREATE OR REPLACE FUNCTION public.jet_datetime(t text) RETURNS timestamp
    LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    m text[];
BEGIN
    m := regexp_match(btrim(t, ' '),
        '^(\d{4})([-/])(\d{1,2})\2(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2})(?:\.\d{1,9})?)?)?$');
    IF m IS NULL THEN
        RETURN NULL;
    END IF;
    RETURN make_timestamp(m[1]::int, m[3]::int, m[4]::int, coalesce(m[5], '0')::int,
                          coalesce(m[6], '0')::int, coalesce(m[7], '0')::int);
EXCEPTION WHEN others THEN
    RETURN NULL;
END $$;

-- datediff(interval, from, to): boundaries crossed, as Jet counts them.
CREATE OR REPLACE FUNCTION public.datediff(part text, a text, b text) RETURNS bigint
    LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    x timestamp := public.jet_datetime(a);
    y timestamp := public.jet_datetime(b);
    days bigint;
BEGIN
    IF x IS NULL OR y IS NULL THEN
        RETURN NULL;
    END IF;
    days := y::date - x::date;
    CASE lower(part)
    WHEN 'd', 'y' THEN RETURN days;
    WHEN 'm' THEN
        RETURN (extract(year FROM y) * 12 + extract(month FROM y)) - (extract(year FROM x) * 12 + extract(month FROM x));
    WHEN 'q' THEN
        RETURN (extract(year FROM y) * 4 + (extract(month FROM y) - 1)::int / 3)
             - (extract(year FROM x) * 4 + (extract(month FROM x) - 1)::int / 3);
    WHEN 'yyyy' THEN RETURN extract(year FROM y) - extract(year FROM x);
    WHEN 'h' THEN RETURN days * 24 + extract(hour FROM y) - extract(hour FROM x);
    WHEN 'n' THEN
        RETURN days * 1440 + (extract(hour FROM y) * 60 + extract(minute FROM y))
                           - (extract(hour FROM x) * 60 + extract(minute FROM x));
    WHEN 's' THEN
        RETURN days * 86400 + extract(epoch FROM y::time)::bigint - extract(epoch FROM x::time)::bigint;
    ELSE
        RETURN NULL;
    END CASE;
END $$;

-- The audit trail of account sets: one record for every row change, written
-- by the server's own role into the set's asset_audit, which client roles
-- can neither read nor write. Who and where come from the session settings
-- only the server sets (client statements cannot call set_config). Records
-- are numbered as their transactions commit and chained by SHA-256 soon
-- after by the server (its sealing), so writers never queue for the chain.
CREATE OR REPLACE FUNCTION public.asset_audit_append(trail_schema text, tbl text, row_key text, kind text,
                                                     changes text) RETURNS void
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    EXECUTE 'INSERT INTO ' || quote_ident(trail_schema) || '.asset_audit (id, batch, at, user_name, computer, address,'
            ' table_name, row_key, kind, changes) VALUES (nextval($1::regclass), $2, $3, $4, $5, $6, $7, $8, $9, $10)'
        USING quote_ident(trail_schema) || '.asset_audit_id', txid_current(),
              to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS'),
              coalesce(current_setting('asset.actor_user', true), ''),
              coalesce(current_setting('asset.actor_computer', true), ''),
              coalesce(current_setting('asset.actor_address', true), ''),
              coalesce(tbl, ''), coalesce(row_key, ''), kind, coalesce(changes, '');
END $$;
REVOKE ALL ON FUNCTION public.asset_audit_append(text, text, text, text, text) FROM PUBLIC;

-- Stored passwords and pictures appear as what they are, not their bytes.
CREATE OR REPLACE FUNCTION public.asset_audit_mask(tbl text, kind text, changes jsonb) RETURNS jsonb
    LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, public AS $$
DECLARE
    k text;
    v jsonb;
BEGIN
    IF tbl = 'yh' AND changes ? 'yhmm' THEN
        changes := changes || jsonb_build_object('yhmm', CASE WHEN kind = 'update' THEN '["***", "***"]'::jsonb ELSE '"***"'::jsonb END);
    END IF;
    IF position('"\\x' IN changes::text) > 0 THEN
        FOR k, v IN SELECT * FROM jsonb_each(changes) LOOP
            IF jsonb_typeof(v) = 'string' AND left(v #>> '{}', 2) = '\x' AND length(v #>> '{}') > 66 THEN
                changes := changes || jsonb_build_object(k, '<图片 ' || ((length(v #>> '{}') - 2) / 2)::text || ' 字节>');
            END IF;
        END LOOP;
    END IF;
    RETURN changes;
END $$;

-- An update: the columns it changed, old and new, row by row.
CREATE OR REPLACE FUNCTION public.asset_audit_record() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    after jsonb;
    changes jsonb;
    keys text[] := '{}';
    c text;
BEGIN
    -- The server's own copies (a restore, a new set) are one event, not rows.
    IF current_setting('asset.audit_off', true) = 'on' THEN
        RETURN NULL;
    END IF;
    after := to_jsonb(NEW);
    SELECT jsonb_object_agg(n.key, jsonb_build_array(o.value, n.value)) INTO changes
        FROM jsonb_each(after) n JOIN jsonb_each(to_jsonb(OLD)) o USING (key)
        WHERE n.value IS DISTINCT FROM o.value;
    IF changes IS NULL THEN
        RETURN NULL;
    END IF;
    IF TG_TABLE_NAME = 'yh' OR position('"\\x' IN changes::text) > 0 THEN
        changes := public.asset_audit_mask(TG_TABLE_NAME, 'update', changes);
    END IF;
    FOREACH c IN ARRAY TG_ARGV LOOP
        keys := keys || (after ->> c);
    END LOOP;
    PERFORM public.asset_audit_append(TG_TABLE_SCHEMA, TG_TABLE_NAME, array_to_string(keys, '/'), 'update', changes::text);
    RETURN NULL;
END $$;

-- An insert's or delete's rows, a statement's at once (its transition
-- table): a run or an import of thousands of rows is one set-based insert.
CREATE OR REPLACE FUNCTION public.asset_audit_rows() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    key text := '';
    c text;
BEGIN
    IF current_setting('asset.audit_off', true) = 'on' THEN
        RETURN NULL;
    END IF;
    FOREACH c IN ARRAY TG_ARGV LOOP
        key := key || format(', r.%I::text', c);
    END LOOP;
    EXECUTE format('INSERT INTO %1$I.asset_audit (id, batch, at, user_name, computer, address, table_name, row_key, kind, changes)'
                   ' SELECT nextval(%2$L::regclass), txid_current(), $1, $2, $3, $4, %3$L, concat_ws(''/'', NULL%4$s), %5$L,'
                   ' CASE WHEN %3$L = ''yh'' OR position(''"\\x'' IN x.t) > 0 THEN public.asset_audit_mask(%3$L, %5$L, x.j)::text'
                   ' ELSE x.t END'
                   ' FROM %6$I r, LATERAL (SELECT j, j::text AS t FROM jsonb_strip_nulls(to_jsonb(r)) AS j) x',
                   TG_TABLE_SCHEMA, quote_ident(TG_TABLE_SCHEMA) || '.asset_audit_id', TG_TABLE_NAME, key, lower(TG_OP),
                   CASE TG_OP WHEN 'INSERT' THEN 'asset_new_rows' ELSE 'asset_old_rows' END)
        USING to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS'),
              coalesce(current_setting('asset.actor_user', true), ''),
              coalesce(current_setting('asset.actor_computer', true), ''),
              coalesce(current_setting('asset.actor_address', true), '');
    RETURN NULL;
END $$;
