-- Uniform invoices and the invoice registers. Column conventions: see
-- admin/schema.sql.

-- Issued uniform invoices. 建檔日期 is the one date of the system written
-- yyy-MM-dd (9 characters).
CREATE TABLE 發票列印作業 (
  發票號碼   TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  建檔日期   TEXT COLLATE NOCASE DEFAULT '',
  發票月份   TEXT COLLATE NOCASE DEFAULT '',
  建檔時間   TEXT COLLATE NOCASE DEFAULT '',
  客戶代號   TEXT COLLATE NOCASE DEFAULT '',
  統一編號   TEXT COLLATE NOCASE DEFAULT '',
  課稅別     TEXT COLLATE NOCASE DEFAULT '',
  作廢       TEXT COLLATE NOCASE DEFAULT '',
  合計       REAL DEFAULT 0,
  稅額       REAL DEFAULT 0,
  總計       REAL DEFAULT 0,
  備註1      TEXT COLLATE NOCASE DEFAULT '',
  備註2      TEXT COLLATE NOCASE DEFAULT '',
  備註3      TEXT COLLATE NOCASE DEFAULT '',
  內稅       TEXT COLLATE NOCASE DEFAULT '',
  送貨單號   TEXT COLLATE NOCASE DEFAULT '',
  列印       TEXT COLLATE NOCASE DEFAULT ''
);
CREATE INDEX 發票列印作業_客戶代號 ON 發票列印作業 (客戶代號);
CREATE INDEX 發票列印作業_送貨單號 ON 發票列印作業 (送貨單號);
-- The newest invoice of a period, and the form's moves: date, time, number.
CREATE INDEX 發票列印作業_發票月份 ON 發票列印作業 (發票月份, 建檔日期, 建檔時間, 發票號碼);
CREATE INDEX 發票列印作業_建檔 ON 發票列印作業 (建檔日期, 建檔時間, 發票號碼);

-- Invoice lines, at most four. The form's grid is filled by position, so
-- the five line columns come first and the key after them.
CREATE TABLE 發票明細 (
  品名代號   TEXT COLLATE NOCASE DEFAULT '',
  發票品名   TEXT COLLATE NOCASE DEFAULT '',
  數量       REAL DEFAULT 0,
  單價       REAL DEFAULT 0,
  金額       REAL DEFAULT 0,
  序         INTEGER NOT NULL,
  發票號碼   TEXT COLLATE NOCASE NOT NULL,
  PRIMARY KEY (發票號碼, 序)
);

-- Number tracks: the first number of each run of 250 received for a period.
CREATE TABLE 發票月份資料 (
  發票月份   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
  發票號碼   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
  UNIQUE (發票月份, 發票號碼)
);

-- Invoice print settings: one row, no key, every value text.
CREATE TABLE 發票設定 (
  上邊界     TEXT COLLATE NOCASE DEFAULT '',
  左邊界     TEXT COLLATE NOCASE DEFAULT '',
  作業系統   TEXT COLLATE NOCASE DEFAULT '',
  不印時間   TEXT COLLATE NOCASE DEFAULT ''
);

-- Print work table of the invoice print: lines as text, each invoice
-- padded with blank rows.
CREATE TABLE 發票明細報表 (
  發票號碼   TEXT COLLATE NOCASE NOT NULL,
  序         INTEGER NOT NULL,
  品名代號   TEXT COLLATE NOCASE,
  發票品名   TEXT COLLATE NOCASE,
  數量       TEXT COLLATE NOCASE,
  單價       TEXT COLLATE NOCASE,
  金額       TEXT COLLATE NOCASE,
  PRIMARY KEY (發票號碼, 序)
);

-- The invoice printout's rows: the work table's lines with their invoice
-- and its buyer, the columns by position as the layout reads them (3 the
-- period, 5 the invoice's own 統一編號), 序 last for the order. An
-- invoice whose customer row is gone still prints.
CREATE VIEW 發票列印作業查詢 AS
SELECT 發票列印作業.發票號碼 AS 發票號碼, 發票列印作業.建檔日期 AS 建檔日期, 發票列印作業.建檔時間 AS 建檔時間,
       發票列印作業.發票月份 AS 發票月份, 客戶資料.客戶全銜 AS 客戶全銜, 發票列印作業.統一編號 AS 統一編號,
       發票列印作業.課稅別 AS 課稅別, 發票明細報表.發票品名 AS 發票品名, 發票明細報表.數量 AS 數量,
       發票明細報表.單價 AS 單價, 發票明細報表.金額 AS 金額, 發票列印作業.備註1 AS 備註1,
       發票列印作業.備註2 AS 備註2, 發票列印作業.備註3 AS 備註3, 發票列印作業.合計 AS 合計,
       發票列印作業.稅額 AS 稅額, 發票列印作業.總計 AS 總計, 發票明細報表.序 AS 序
FROM 發票明細報表
INNER JOIN 發票列印作業 ON 發票列印作業.發票號碼 = 發票明細報表.發票號碼
LEFT JOIN 客戶資料 ON 客戶資料.客戶代號 = 發票列印作業.客戶代號;

-- Work table of the period invoice list: every number of the period's
-- runs, issued or blank. Runs may overlap, so a number may repeat.
CREATE TABLE 發票列印作業報表 (
  發票號碼   TEXT COLLATE NOCASE,
  建檔日期   TEXT COLLATE NOCASE,
  建檔時間   TEXT COLLATE NOCASE,
  發票月份   TEXT COLLATE NOCASE,
  客戶代號   TEXT COLLATE NOCASE,
  統一編號   TEXT COLLATE NOCASE,
  作廢       TEXT COLLATE NOCASE,
  課稅別     TEXT COLLATE NOCASE,
  合計       REAL,
  稅額       REAL,
  總計       REAL
);
CREATE INDEX 發票列印作業報表_發票月份 ON 發票列印作業報表 (發票月份, 發票號碼);

-- The period of the last period list: one row per build.
CREATE TABLE 發票明細表 (
  年     TEXT COLLATE NOCASE,
  月份   TEXT COLLATE NOCASE
);

-- Registers of invoices issued to customers and received from vendors
-- outside the invoice printing.
CREATE TABLE 客戶發票登錄 (
  發票號碼   TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  發票日期   TEXT COLLATE NOCASE DEFAULT '',
  客戶代號   TEXT COLLATE NOCASE DEFAULT '',
  客戶簡稱   TEXT COLLATE NOCASE DEFAULT '',
  金額       REAL DEFAULT 0,
  發票稅額   REAL DEFAULT 0,
  發票總額   REAL DEFAULT 0,
  說明       TEXT COLLATE NOCASE DEFAULT ''
);
CREATE INDEX 客戶發票登錄_客戶代號 ON 客戶發票登錄 (客戶代號);
-- The forms' moves and query lists: date, then number.
CREATE INDEX 客戶發票登錄_發票日期 ON 客戶發票登錄 (發票日期, 發票號碼);

CREATE TABLE 廠商發票登錄 (
  發票號碼   TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  發票日期   TEXT COLLATE NOCASE DEFAULT '',
  廠商代號   TEXT COLLATE NOCASE DEFAULT '',
  廠商簡稱   TEXT COLLATE NOCASE DEFAULT '',
  金額       REAL DEFAULT 0,
  發票稅額   REAL DEFAULT 0,
  發票總額   REAL DEFAULT 0,
  說明       TEXT COLLATE NOCASE DEFAULT ''
);
CREATE INDEX 廠商發票登錄_廠商代號 ON 廠商發票登錄 (廠商代號);
CREATE INDEX 廠商發票登錄_發票日期 ON 廠商發票登錄 (發票日期, 發票號碼);
