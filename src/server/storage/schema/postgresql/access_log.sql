-- Rights of the client roles on the log's schema {{SCHEMA}}.
CREATE SCHEMA {{VIEWS}};
GRANT USAGE ON SCHEMA {{SCHEMA}}, {{VIEWS}} TO asset_client, asset_usermanager, asset_anonymous;
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA {{SCHEMA}} TO asset_client, asset_usermanager, asset_anonymous;
GRANT USAGE ON ALL SEQUENCES IN SCHEMA {{SCHEMA}} TO asset_client, asset_usermanager, asset_anonymous;
-- Tables a later upgrade adds get the same rights.
ALTER DEFAULT PRIVILEGES IN SCHEMA {{SCHEMA}} GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO asset_client, asset_usermanager, asset_anonymous;
ALTER DEFAULT PRIVILEGES IN SCHEMA {{SCHEMA}} GRANT USAGE ON SEQUENCES TO asset_client, asset_usermanager, asset_anonymous;
