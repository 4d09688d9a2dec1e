-- PostgreSQL form of ../master.sql (same tables, same columns; keep the two in step).
-- Master-only tables; the master database also holds every table of
-- accountset.sql, since new account sets are copied from it.

-- One row per account set; ZTBH names the file of the set.
CREATE TABLE ZT (
    ZTBH bigint PRIMARY KEY,
    ZTMC citext,
    BZ   citext,
    CJSJ jetdate
);

CREATE TABLE COMPANY_INFO (
    COMPANY_JC citext
);
