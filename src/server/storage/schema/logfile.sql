-- Operation log shared by all account sets; NO orders the rows, newest last.
CREATE TABLE LogFile (
    NO       INTEGER PRIMARY KEY AUTOINCREMENT,
    Time_CZ  DATE,
    Table_CZ TEXT COLLATE NOCASE,
    Person   TEXT COLLATE NOCASE,
    Ting     TEXT COLLATE NOCASE,
    Computer TEXT COLLATE NOCASE,
    Remark   TEXT COLLATE NOCASE
);
