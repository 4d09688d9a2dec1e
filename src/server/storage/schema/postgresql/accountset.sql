-- PostgreSQL form of ../accountset.sql (same tables, same columns; keep the two in step).
-- Schema of one account-set database. The master database carries the same
-- tables (plus master.sql) because new account sets are copied from it.
-- Text columns use NOCASE so lookups by name and key match regardless of
-- letter case, as the client's SQL expects.

-- Last number issued per numbered table.
CREATE TABLE DH (
    tableName citext PRIMARY KEY,
    dh        citext
);

CREATE TABLE YH (
    YHCODE bigint PRIMARY KEY,
    YHMC   citext,
    -- Binary collation: the encoded password must match exactly.
    YHMM   text,
    YHQX   citext,
    BZ     citext
);

-- Asset types, three levels linked by N_TYPE_F_ID ('0' for a category).
CREATE TABLE T_ZC_TYPE (
    N_TYPE_ID   citext PRIMARY KEY,
    N_TYPE_Z_ID citext,
    N_TYPE_F_ID citext,
    N_TYPE_CODE citext
);

-- Departments; top-level rows have PARENTCODE 'BM'.
CREATE TABLE JCGL_BMWH (
    BMCODE     citext PRIMARY KEY,
    BMMC       citext,
    PARENTCODE citext
);

-- Suppliers; deletion only sets N_STATE, so N_STATE must start out null.
CREATE TABLE T_ZC_GONGYINGS (
    N_GYS_ID     citext PRIMARY KEY,
    N_GYS_NAME   citext,
    N_GYS_TEL    citext,
    N_GYS_LX_REN citext,
    N_REMARK     citext,
    N_STATE      citext
);

-- Dictionary entries of every kind, told apart by N_KEY_FK.
CREATE TABLE T_DIC_M (
    N_DIC_MR_ID citext PRIMARY KEY,
    N_KEY_FK    citext,
    N_DIC_INFO  citext,
    B_SELECT    jetbool,
    I_ORDEY     bigint,
    N_REMARK    citext
);

CREATE TABLE T_ENTERPRISE (
    N_ID           citext PRIMARY KEY,
    N_M_ID         citext,
    N_SB_ID        citext,
    N_LB_ID        citext,
    N_ZL_ID        citext,
    N_XL_ID        citext,
    N_LAIYUAN      citext,
    N_YONGTU       citext,
    N_PEIZHIE      citext,
    N_DANWEI       citext,
    N_BUMEN        citext,
    N_ADD          citext,
    N_BAOGUANYUN   citext,
    F_PRICE        double precision,
    F_JCHAN        double precision,
    -- The card never writes the method; a new asset has none.
    N_ZJ_TYPE      citext DEFAULT '不计提折旧',
    I_SY_YEAR      bigint,
    I_SY_MONTH     bigint,
    D_S_QIYONG     jetdate,
    I_BAOX_MONTH   bigint,
    N_TONGYSHANG   citext,
    N_TX_NUM       citext,
    N_PM_NUM       citext,
    N_MY_Z1        citext,
    N_MY_Z2        citext,
    N_MY_Z3        citext,
    N_MY_Z4        citext,
    N_STATE        citext,
    N_JIECHU       citext,
    N_CHULI_STATE  citext,
    N_REMARK       citext,
    N_REG_ID_FK    citext,
    N_REG_NAME     citext,
    D_REG_DATE     jetdate,
    N_SG_ID        citext,
    I_IMG          bytea,
    -- Listed (hidden) by the register query; nothing writes it.
    N_REG_REMARK   citext
);

CREATE TABLE T_ZC_ZHEJIOU (
    N_ZJ_ID      citext PRIMARY KEY,
    N_ZC_ID_FK   citext,
    N_ZJ_TYPE    citext,
    N_ZJ_DANWEI  citext,
    F_ZJ_MONEY   double precision,
    F_ZJ_A_MONEY double precision,
    F_ZJ_Y_MONEY double precision
);

CREATE TABLE T_ZC_FS (
    N_ID         citext PRIMARY KEY,
    N_F_ID       citext,
    N_NAME       citext,
    N_GUIGE      citext,
    N_DANWEI     citext,
    N_NUM        citext,
    N_REG_REMARK citext,
    N_REG_NAME   citext,
    N_REG_ID_FK  citext,
    D_REG_DATE   jetdate,
    F_PIRCE      double precision
);

CREATE TABLE T_ZC_SG (
    N_SG_ID      citext PRIMARY KEY,
    N_SG_M_ID    citext,
    N_LEIB_ID    citext,
    N_ZL_ID      citext,
    N_XL_ID      citext,
    N_GUIG       citext,
    F_DANJ       double precision,
    N_SG_DANWEI  citext,
    I_SG_NUM     bigint,
    N_SG_LIYOU   citext,
    N_PZ_REN     citext,
    N_PZ_HUIF    citext,
    N_SGZ        citext,
    N_SGBM       citext,
    N_SG_STATE   citext,
    N_REG_ID_FK  citext,
    N_REG_NAME   citext,
    D_SG_DATE    jetdate,
    F_S_DANJ     double precision,
    B_ZC         jetbool,
    N_REG_REMARK citext
);

CREATE TABLE T_ZC_ZYSQ (
    N_ZYSQ_ID    citext PRIMARY KEY,
    N_ZC_ID      citext,
    D_ZR_DATE    jetdate,
    N_REMARK     citext,
    N_STATE      citext,
    N_BUMEN      citext,
    N_ADD        citext,
    N_BGYUAN     citext,
    N_BUMEN_Old  citext,
    N_ADD_Old    citext,
    N_BGYUAN_Old citext,
    N_CZ_REN     citext,
    N_SH_REN     citext,
    N_SH_DATE    jetdate,
    N_PZ_HuiF    citext,
    D_REG_DATE   jetdate,
    N_REG_ID_FK  citext,
    N_REG_NAME   citext,
    N_REG_REMARK citext
);

CREATE TABLE T_ZC_BFSQ (
    N_BFSQ_ID    citext PRIMARY KEY,
    N_ZC_ID      citext,
    D_BF_DATE    jetdate,
    F_Y_PRICE    double precision,
    N_BF_TYPE    citext,
    F_ZJ_PRICE   double precision,
    N_JS_REN     citext,
    -- Assessed value is kept as the text typed.
    N_PRICE      citext,
    N_STATE      citext,
    N_BF_RES     citext,
    N_BF_YJ      citext,
    N_SH_REN     citext,
    N_SH_DATE    jetdate,
    N_PZ_HuiF    citext,
    D_REG_DATE   jetdate,
    N_REG_ID_FK  citext,
    N_REG_NAME   citext,
    N_REMARK     citext,
    N_REG_REMARK citext
);

-- Lendings; the return is written into the same row.
CREATE TABLE T_ZC_JC (
    N_JC_ID      citext PRIMARY KEY,
    N_ZC_ID      citext,
    N_SH_REN_ID  citext,
    N_JS_REN_ID  citext,
    N_JG_REN     citext,
    N_JC_ADD     citext,
    D_JC_DATE    jetdate,
    D_GH_DATE    jetdate,
    N_REMARK     citext,
    N_JC_MONEY   citext,
    N_JC_Z_MONEY citext,
    N_JC_TYPE    citext,
    D_GH_Z_DATE  jetdate,
    N_GH_REMARK  citext,
    -- Stored as 1/0 so the returns query can filter with B_YQ = 1 / 0.
    B_YQ         jetbool,
    I_YQ_DATE    bigint,
    N_REG_ID_FK  citext,
    N_REG_NAME   citext,
    N_REG_REMARK citext,
    D_REG_DATE   jetdate
);

CREATE TABLE T_ZC_SQXL (
    N_SQXL_ID       citext PRIMARY KEY,
    N_ZC_ID_FK      citext,
    N_SQXL_DANWEI   citext,
    N_SQXL_BUMEN    citext,
    N_SQXL_FZ_REN   citext,
    F_CHENGBEN      double precision,
    N_SQXL_TYPE     citext,
    N_SQXL_BUMEN_ZC citext,
    N_SQXL_SH       citext,
    F_MONEY         double precision,
    D_WC_DATE       jetdate,
    D_SJ_DATE       jetdate,
    N_CPCS          citext,
    N_REMARK        citext,
    N_REG_ID_FK     citext,
    N_REG_NAME      citext,
    D_REG_DATE      jetdate,
    N_REG_REMARK    citext
);

-- Maintenance orders; N_WC_STATE stays null until completed.
CREATE TABLE T_ZC_BY (
    N_BY_ID       citext PRIMARY KEY,
    N_ZC_ID       citext,
    D_QY_DATE     jetdate,
    D_BY_DATE     jetdate,
    N_BY_SHUOMING citext,
    N_BY_FZ_REN   citext,
    F_BY_MONEY    double precision,
    N_WC_STATE    citext,
    N_REG_ID_FK   citext,
    N_REG_NAME    citext,
    D_REG_DATE    jetdate,
    N_REG_REMARK  citext
);

-- Overhauls; N_JX_D_ID points at the repair request taken up, if any.
CREATE TABLE T_ZC_JX (
    N_JX_ID      citext PRIMARY KEY,
    N_JX_D_ID    citext,
    N_JX_BUMEN   citext,
    N_WX_DANWEI  citext,
    N_JX_SB_ID   citext,
    D_PG_DATE    jetdate,
    D_FS_DATE    jetdate,
    N_JX_DANWEI  citext,
    D_WX_DATE    jetdate,
    N_WXH_STATE  citext,
    F_WX_MONEY   double precision,
    N_GH_PART    citext,
    N_FZ_REN     citext,
    N_ZR_REN     citext,
    N_GZ_SHOMING citext,
    N_FZ_CHULI   citext,
    N_WX_SHOMING citext,
    N_REMARK     citext,
    N_WC_STATE   citext,
    N_REG_ID_FK  citext,
    N_REG_NAME   citext,
    D_REG_DATE   jetdate,
    N_REG_REMARK citext
);

CREATE TABLE T_ZC_PD (
    N_PD_ID      citext PRIMARY KEY,
    N_PD_M_ID    citext,
    N_TYPE_ID    citext,
    N_TYPE_ID2   citext,
    N_TYPE_ID3   citext,
    N_BUMEN      citext,
    N_BD_REN     citext,
    N_REG_REMARK citext,
    N_REG_NAME   citext,
    D_REG_DATE   jetdate
);

-- Stock-take lines. No registration columns here: the stock-take query
-- joins T_ZC_PD and names N_REG_NAME / D_REG_DATE / N_BD_REN unqualified.
-- Counts are double precision and the difference bigint, as the line dataset declares them.
CREATE TABLE T_ZC_PD_DATA (
    N_PD_DATA_ID citext,
    N_PD_ID_FK   citext,
    N_TYPE_ID    citext,
    N_TYPE_ID2   citext,
    N_TYPE_ID3   citext,
    N_BUMEN      citext,
    I_ZM_NUM     double precision,
    I_SJ_NUM     double precision,
    F_YK_NUM     bigint,
    N_PD_REMARK  citext,
    D_PD_DATE    jetdate,
    N_PD_SHUOM   citext,
    N_CF_ADD     citext,
    F_Y_MONEY    double precision,
    F_X_MONEY    double precision,
    F_YK_MONEY   double precision,
    N_REMARK     citext,
    PRIMARY KEY (N_PD_ID_FK, N_PD_DATA_ID)
);

-- Unused by every screen, but initialisation empties it, so it must exist.
CREATE TABLE T_ZC_HZ (
    N_HZ_ID  citext PRIMARY KEY,
    N_ZC_ID  citext,
    N_REMARK citext
);

-- Contact categories; the code is assigned by the database when not given.
CREATE TABLE DNLB (
    DNLBCODE bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    DNLBMC   citext,
    BZ       citext
);

CREATE TABLE DN (
    DNCODE   citext PRIMARY KEY,
    DANW_MC  citext,
    MC       citext,
    XINGB    citext,
    SHOUJ    citext,
    YOUB     citext,
    DIANH    citext,
    DIZ      citext,
    CHUANZ   citext,
    YOUX     citext,
    WANGZ    citext,
    XINY     citext,
    ZHANGH   citext,
    SHUIH    citext,
    BEIZ     citext,
    YWID     citext,
    VIPID    citext,
    XSDJ     citext,
    DNLBCODE bigint
);
