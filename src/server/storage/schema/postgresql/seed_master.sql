-- PostgreSQL form of ../seed_master.sql (keep the two in step).
-- Starting rows of the master database. Account set 1 is the base set;
-- the console stamps its creation date again on the server's first start.
INSERT INTO ZT (ZTBH, ZTMC, BZ, CJSJ) VALUES (1, '基础帐套', '', to_char(localtimestamp, 'YYYY-MM-DD'));

INSERT INTO COMPANY_INFO (COMPANY_JC) VALUES ('本单位');
