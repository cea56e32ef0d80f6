-- Column conventions used by every schema.sql of the program:
--  * text columns are TEXT COLLATE NOCASE (lookups and keys compare without
--    regard to case, as the older database did) and default to '' - the
--    forms write empty text, never NULL, and readers treat NULL as empty;
--  * key columns are NOT NULL (SQLite would otherwise allow NULL keys);
--  * whole numbers INTEGER, amounts, quantities and rates REAL (NUMERIC
--    where the value is a decimal cost), both defaulting to 0, so that
--    stock and balances kept by difference never meet a NULL; numbers that
--    the forms keep as typed text stay TEXT; pictures BLOB; dates are ROC
--    date text (yyymmdd);
--  * print work tables are the exception: their padding rows carry NULL
--    where a line has no value, so most of their columns have no default;
--  * a name with Latin capitals ("IMAGE", "EMAIL", "R角", "ID") is written
--    in double quotes here and in every statement that names it: a
--    PostgreSQL server keeps its case only so.

-- One row per user. The user list reads "select *" by position, so the
-- column order below is fixed.
CREATE TABLE 使用者資料 (
  管理者         TEXT COLLATE NOCASE DEFAULT '',
  使用者         TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  密碼           TEXT COLLATE NOCASE DEFAULT '',
  訂單作業權限   TEXT COLLATE NOCASE DEFAULT '',
  應收帳款權限   TEXT COLLATE NOCASE DEFAULT '',
  產品管理權限   TEXT COLLATE NOCASE DEFAULT '',
  基本資料權限   TEXT COLLATE NOCASE DEFAULT '',
  採購作業權限   TEXT COLLATE NOCASE DEFAULT '',
  應付帳款權限   TEXT COLLATE NOCASE DEFAULT '',
  報價作業權限   TEXT COLLATE NOCASE DEFAULT '',
  電子發票權限   TEXT COLLATE NOCASE DEFAULT '',
  其他作業權限   TEXT COLLATE NOCASE DEFAULT '',
  維護權限       TEXT COLLATE NOCASE DEFAULT ''
);

-- Per-user group flags and per-function right strings; same key.
CREATE TABLE 使用者資料明細 (
  使用者         TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  訂單作業       TEXT COLLATE NOCASE DEFAULT '',
  應收帳款       TEXT COLLATE NOCASE DEFAULT '',
  產品管理       TEXT COLLATE NOCASE DEFAULT '',
  基本資料       TEXT COLLATE NOCASE DEFAULT '',
  採購作業       TEXT COLLATE NOCASE DEFAULT '',
  應付帳款       TEXT COLLATE NOCASE DEFAULT '',
  報價作業       TEXT COLLATE NOCASE DEFAULT '',
  電子發票       TEXT COLLATE NOCASE DEFAULT '',
  其他作業       TEXT COLLATE NOCASE DEFAULT '',
  維護           TEXT COLLATE NOCASE DEFAULT '',
  訂單作業細部   TEXT COLLATE NOCASE DEFAULT '',
  應收帳款細部   TEXT COLLATE NOCASE DEFAULT '',
  產品管理細部   TEXT COLLATE NOCASE DEFAULT '',
  基本資料細部   TEXT COLLATE NOCASE DEFAULT '',
  採購作業細部   TEXT COLLATE NOCASE DEFAULT '',
  應付帳款細部   TEXT COLLATE NOCASE DEFAULT '',
  報價作業細部   TEXT COLLATE NOCASE DEFAULT '',
  電子發票細部   TEXT COLLATE NOCASE DEFAULT '',
  其他作業細部   TEXT COLLATE NOCASE DEFAULT '',
  維護細部       TEXT COLLATE NOCASE DEFAULT ''
);
-- A user stored before the editor had its sixth 應付帳款 box (by an earlier
-- build, or by the older program a conversion copies from) holds five
-- places, and the main window opened the vendor 大宗郵件, the sixth, to
-- them: they keep it, now as a box an administrator can clear.
UPDATE 使用者資料明細 SET 應付帳款細部 = 應付帳款細部 || '1' WHERE length(應付帳款細部) = 5;

-- The company record: a single row without a key; readers take the first
-- row, and the maintenance window adds it when missing.
CREATE TABLE 公司基本資料 (
  公司名稱   TEXT COLLATE NOCASE DEFAULT '',
  請款名稱   TEXT COLLATE NOCASE DEFAULT '',
  公司地址   TEXT COLLATE NOCASE DEFAULT '',
  電話       TEXT COLLATE NOCASE DEFAULT '',
  傳真       TEXT COLLATE NOCASE DEFAULT '',
  統一編號   TEXT COLLATE NOCASE DEFAULT '',
  稅藉編號   TEXT COLLATE NOCASE DEFAULT '',
  啟用日期   TEXT COLLATE NOCASE DEFAULT '',
  系統設定   TEXT COLLATE NOCASE DEFAULT '',
  備份時間   TEXT COLLATE NOCASE DEFAULT '',
  重整時間   TEXT COLLATE NOCASE DEFAULT '',
  刪除時間   TEXT COLLATE NOCASE DEFAULT ''
);

-- The company stamp picture: at most one row, replaced on every save.
CREATE TABLE 公司章 (
  "IMAGE" BLOB
);

-- Older quotation tables that no screen writes any more: the conversion
-- copies them from an older file, and the history deletion and order-data
-- clean-up prune 報價作業.
CREATE TABLE 報價作業 (
  報價單號   TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  報價日期   TEXT COLLATE NOCASE DEFAULT ''
);

CREATE TABLE 備註預設值 (
  備註1  TEXT COLLATE NOCASE DEFAULT '',
  備註2  TEXT COLLATE NOCASE DEFAULT '',
  備註3  TEXT COLLATE NOCASE DEFAULT '',
  備註4  TEXT COLLATE NOCASE DEFAULT '',
  備註5  TEXT COLLATE NOCASE DEFAULT '',
  備註6  TEXT COLLATE NOCASE DEFAULT '',
  備註7  TEXT COLLATE NOCASE DEFAULT '',
  備註8  TEXT COLLATE NOCASE DEFAULT '',
  備註9  TEXT COLLATE NOCASE DEFAULT '',
  備註10 TEXT COLLATE NOCASE DEFAULT ''
);

-- The work orders whose 送清 disagrees with their delivery lines, one row
-- each: 送清之最大值 is "Y" when any line naming the order says "Y", else
-- "N" (as the delivery note keeps it). The order-data clean-up sets 送清
-- from it; a flag in any other case ("y", empty) disagrees too.
CREATE VIEW 訂單送清與送貨不符合 AS
SELECT o.工單單號 AS 工單單號, d.送清之最大值 AS 送清之最大值
FROM 訂單資料 o
JOIN (SELECT trim(工單單號) COLLATE NOCASE AS 工單單號,
             max(CASE WHEN trim(送清) = 'Y' THEN 'Y' ELSE 'N' END) AS 送清之最大值
      FROM 送貨明細資料
      WHERE trim(工單單號) <> ''
      GROUP BY 1) d ON d.工單單號 = o.工單單號
WHERE coalesce(o.送清, '') <> d.送清之最大值 COLLATE BINARY;
