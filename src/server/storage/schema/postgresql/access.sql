-- Rights of the client roles on a new schema {{SCHEMA}} and its client
-- view schema {{VIEWS}}, where YH shows no passwords and no password is
-- changed; a new user's row may bring one.
CREATE SCHEMA {{VIEWS}};
CREATE VIEW {{VIEWS}}.yh AS SELECT yhcode, yhmc, NULL::text AS yhmm, yhqx, bz FROM {{SCHEMA}}.yh;
CREATE FUNCTION {{VIEWS}}.yh_insert() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = {{SCHEMA}}, public AS $$
BEGIN
    INSERT INTO {{SCHEMA}}.yh (yhcode, yhmc, yhmm, yhqx, bz) VALUES (NEW.yhcode, NEW.yhmc, NEW.yhmm, NEW.yhqx, NEW.bz);
    RETURN NEW;
END $$;
CREATE TRIGGER yh_insert INSTEAD OF INSERT ON {{VIEWS}}.yh FOR EACH ROW EXECUTE FUNCTION {{VIEWS}}.yh_insert();
GRANT USAGE ON SCHEMA {{SCHEMA}}, {{VIEWS}} TO asset_client, asset_usermanager, asset_anonymous;
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA {{SCHEMA}} TO asset_client, asset_usermanager;
GRANT USAGE ON ALL SEQUENCES IN SCHEMA {{SCHEMA}} TO asset_client, asset_usermanager;
REVOKE ALL ON {{SCHEMA}}.yh FROM asset_client, asset_usermanager;
GRANT SELECT ON {{VIEWS}}.yh TO asset_client;
GRANT SELECT, INSERT, UPDATE, DELETE ON {{VIEWS}}.yh TO asset_usermanager;
DO $$ BEGIN
    IF to_regclass($q${{SCHEMA}}.zt$q$) IS NOT NULL THEN
        EXECUTE $q$GRANT SELECT ON {{SCHEMA}}.zt TO asset_anonymous$q$;
    END IF;
END $$;
-- The audit trail is the server's alone.
DO $$ BEGIN
    IF to_regclass($q${{SCHEMA}}.asset_audit$q$) IS NOT NULL THEN
        EXECUTE $q$REVOKE ALL ON {{SCHEMA}}.asset_audit FROM asset_client, asset_usermanager, asset_anonymous$q$;
    END IF;
    IF to_regclass($q${{SCHEMA}}.asset_audit_seal$q$) IS NOT NULL THEN
        EXECUTE $q$REVOKE ALL ON {{SCHEMA}}.asset_audit_seal FROM asset_client, asset_usermanager, asset_anonymous$q$;
    END IF;
    IF to_regclass($q${{SCHEMA}}.asset_audit_id$q$) IS NOT NULL THEN
        EXECUTE $q$REVOKE ALL ON SEQUENCE {{SCHEMA}}.asset_audit_id FROM asset_client, asset_usermanager, asset_anonymous$q$;
    END IF;
END $$;
-- Tables a later upgrade adds get the same rights.
ALTER DEFAULT PRIVILEGES IN SCHEMA {{SCHEMA}} GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO asset_client, asset_usermanager;
ALTER DEFAULT PRIVILEGES IN SCHEMA {{SCHEMA}} GRANT USAGE ON SEQUENCES TO asset_client, asset_usermanager;
