-- Receipt and payment write-off, and indirect expenses and income. Column
-- conventions: see admin/schema.sql. The write-off and indirect line tables
-- are loaded into their grids by position, so their line columns come
-- first and the key after them.

-- Receipt write-off documents: cheques and cash applied to open delivery notes.
CREATE TABLE 收款銷帳資料 (
  銷帳單號 TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  客戶代號 TEXT COLLATE NOCASE DEFAULT '',
  日期 TEXT COLLATE NOCASE DEFAULT '',
  支票金額 REAL DEFAULT 0,
  支票號碼 TEXT COLLATE NOCASE DEFAULT '',
  到期日 TEXT COLLATE NOCASE DEFAULT '',
  入帳銀行 TEXT COLLATE NOCASE DEFAULT '',
  現金 REAL DEFAULT 0,
  合計 REAL DEFAULT 0,
  請款年月 TEXT COLLATE NOCASE DEFAULT '',
  備註 TEXT COLLATE NOCASE DEFAULT '',
  收款未銷 REAL DEFAULT 0,
  總未收款 REAL DEFAULT 0
);
CREATE INDEX 收款銷帳資料_客戶代號 ON 收款銷帳資料 (客戶代號);

CREATE TABLE 收款銷帳明細 (
  請款年月 TEXT COLLATE NOCASE DEFAULT '',
  送貨單號 TEXT COLLATE NOCASE DEFAULT '',
  應收金額 REAL DEFAULT 0,
  已收金額 REAL DEFAULT 0,
  未收金額 REAL DEFAULT 0,
  本次沖帳 REAL DEFAULT 0,
  折讓金額 REAL DEFAULT 0,
  原資料 TEXT COLLATE NOCASE DEFAULT '',
  原本次沖帳 REAL DEFAULT 0,
  原折讓金額 REAL DEFAULT 0,
  序 INTEGER NOT NULL,
  銷帳單號 TEXT COLLATE NOCASE NOT NULL,
  PRIMARY KEY (銷帳單號, 序)
);
CREATE INDEX 收款銷帳明細_送貨單號 ON 收款銷帳明細 (送貨單號);

-- Payment write-off documents: cheques and cash applied to open material receipts.
CREATE TABLE 付款銷帳資料 (
  付款單號 TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  廠商代號 TEXT COLLATE NOCASE DEFAULT '',
  日期 TEXT COLLATE NOCASE DEFAULT '',
  支票金額 REAL DEFAULT 0,
  支票號碼 TEXT COLLATE NOCASE DEFAULT '',
  到期日 TEXT COLLATE NOCASE DEFAULT '',
  付款銀行 TEXT COLLATE NOCASE DEFAULT '',
  現金 REAL DEFAULT 0,
  合計 REAL DEFAULT 0,
  付款年月 TEXT COLLATE NOCASE DEFAULT '',
  備註 TEXT COLLATE NOCASE DEFAULT '',
  付款未銷 REAL DEFAULT 0,
  總未付款 REAL DEFAULT 0
);
CREATE INDEX 付款銷帳資料_廠商代號 ON 付款銷帳資料 (廠商代號);

CREATE TABLE 付款銷帳明細 (
  付款年月 TEXT COLLATE NOCASE DEFAULT '',
  入庫單號 TEXT COLLATE NOCASE DEFAULT '',
  應付金額 REAL DEFAULT 0,
  已付金額 REAL DEFAULT 0,
  未付金額 REAL DEFAULT 0,
  本次沖帳 REAL DEFAULT 0,
  折讓金額 REAL DEFAULT 0,
  原資料 TEXT COLLATE NOCASE DEFAULT '',
  原本次沖帳 REAL DEFAULT 0,
  原折讓金額 REAL DEFAULT 0,
  序 INTEGER NOT NULL,
  付款單號 TEXT COLLATE NOCASE NOT NULL,
  PRIMARY KEY (付款單號, 序)
);
CREATE INDEX 付款銷帳明細_入庫單號 ON 付款銷帳明細 (入庫單號);

-- Indirect expense documents and their lines by account subject (the
-- subject's name is kept, not its code).
CREATE TABLE 間接費用資料 (
  單號 TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  日期 TEXT COLLATE NOCASE DEFAULT '',
  合計 REAL DEFAULT 0,
  稅額 REAL DEFAULT 0,
  總計 REAL DEFAULT 0
);
CREATE TABLE 間接費用明細 (
  科目 TEXT COLLATE NOCASE DEFAULT '',
  金額 REAL DEFAULT 0,
  經辦代號 TEXT COLLATE NOCASE DEFAULT '',
  經辦 TEXT COLLATE NOCASE DEFAULT '',
  說明 TEXT COLLATE NOCASE DEFAULT '',
  序 INTEGER NOT NULL,
  單號 TEXT COLLATE NOCASE NOT NULL,
  PRIMARY KEY (單號, 序)
);
-- An employee's code is indexed with the name kept beside it: a change of
-- employee finds the copies that differ from the index alone.
CREATE INDEX 間接費用明細_經辦代號 ON 間接費用明細 (經辦代號, 經辦);

-- Indirect income documents and their lines by account subject (the
-- subject's name is kept, not its code).
CREATE TABLE 間接收入資料 (
  單號 TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  日期 TEXT COLLATE NOCASE DEFAULT '',
  合計 REAL DEFAULT 0,
  稅額 REAL DEFAULT 0,
  總計 REAL DEFAULT 0
);
CREATE TABLE 間接收入明細 (
  科目 TEXT COLLATE NOCASE DEFAULT '',
  金額 REAL DEFAULT 0,
  經辦代號 TEXT COLLATE NOCASE DEFAULT '',
  經辦 TEXT COLLATE NOCASE DEFAULT '',
  說明 TEXT COLLATE NOCASE DEFAULT '',
  序 INTEGER NOT NULL,
  單號 TEXT COLLATE NOCASE NOT NULL,
  PRIMARY KEY (單號, 序)
);
CREATE INDEX 間接收入明細_經辦代號 ON 間接收入明細 (經辦代號, 經辦);

-- The lists and the monthly summary take the documents by date.
CREATE INDEX 間接費用資料_日期 ON 間接費用資料 (日期);
CREATE INDEX 間接收入資料_日期 ON 間接收入資料 (日期);

-- One row per indirect line with its document's date: the printed lists read
-- 單號, 日期 and 科目 by position, so they come first; ID is the line's own
-- row, present in every row for the lists' count. No order of its own: each
-- list orders what it reads.
CREATE VIEW 間接費用明細表 AS
SELECT
  h.單號 AS 單號,
  h.日期 AS 日期,
  l.科目 AS 科目,
  l.序 AS 序,
  l.金額 AS 金額,
  l.經辦 AS 經辦,
  l.說明 AS 說明,
  l.rowid AS ID
FROM 間接費用資料 h
JOIN 間接費用明細 l ON l.單號 = h.單號;

CREATE VIEW 間接收入明細表 AS
SELECT
  h.單號 AS 單號,
  h.日期 AS 日期,
  l.科目 AS 科目,
  l.序 AS 序,
  l.金額 AS 金額,
  l.經辦 AS 經辦,
  l.說明 AS 說明,
  l.rowid AS ID
FROM 間接收入資料 h
JOIN 間接收入明細 l ON l.單號 = h.單號;
