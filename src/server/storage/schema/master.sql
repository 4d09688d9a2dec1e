-- Master-only tables; the master database also holds every table of
-- accountset.sql, since new account sets are copied from it.

-- One row per account set; ZTBH names the file of the set.
CREATE TABLE ZT (
    ZTBH INTEGER PRIMARY KEY,
    ZTMC TEXT COLLATE NOCASE,
    BZ   TEXT COLLATE NOCASE,
    CJSJ DATE
);

CREATE TABLE COMPANY_INFO (
    COMPANY_JC TEXT COLLATE NOCASE
);
