-- Purchase orders for materials. Column conventions: see admin/schema.sql.

-- Purchase-order header. 發票號碼 holds the vendor's contact person: the
-- name is the older database's and the printouts rely on it.
CREATE TABLE 採購資料 (
  採購單號   TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  採購日期   TEXT COLLATE NOCASE DEFAULT '',
  交貨日期   TEXT COLLATE NOCASE DEFAULT '',
  廠商代號   TEXT COLLATE NOCASE DEFAULT '',
  廠商簡稱   TEXT COLLATE NOCASE DEFAULT '',
  聯絡電話   TEXT COLLATE NOCASE DEFAULT '',
  傳真號碼   TEXT COLLATE NOCASE DEFAULT '',
  發票號碼   TEXT COLLATE NOCASE DEFAULT '',
  業務員代號 TEXT COLLATE NOCASE DEFAULT '',
  業務員名稱 TEXT COLLATE NOCASE DEFAULT '',
  合計       REAL DEFAULT 0
);
CREATE INDEX 採購資料_廠商代號 ON 採購資料 (廠商代號);
-- An employee's code is indexed with the name kept beside it: a change of
-- employee finds the copies that differ from the index alone.
CREATE INDEX 採購資料_業務員代號 ON 採購資料 (業務員代號, 業務員名稱);

-- Purchase-order lines. The line sheet is filled from the columns in table
-- order, so the ten line columns come first and the key after them.
CREATE TABLE 採購明細資料 (
  物料代號   TEXT COLLATE NOCASE DEFAULT '',
  物料名稱   TEXT COLLATE NOCASE DEFAULT '',
  規格       TEXT COLLATE NOCASE DEFAULT '',
  數量       REAL DEFAULT 0,
  單位       TEXT COLLATE NOCASE DEFAULT '',
  單價       REAL DEFAULT 0,
  小計       REAL DEFAULT 0,
  備註       TEXT COLLATE NOCASE DEFAULT '',
  已入數量   REAL DEFAULT 0,
  入清       TEXT COLLATE NOCASE DEFAULT '',
  序         INTEGER NOT NULL,
  採購單號   TEXT COLLATE NOCASE NOT NULL,
  PRIMARY KEY (採購單號, 序)
);
CREATE INDEX 採購明細資料_物料 ON 採購明細資料 (物料代號, 規格);
-- The open lines (入清 "N", empty or Null) are a few hundred of the whole
-- history's: the purchase-line picker reads them from here, newest order
-- first. A statement meets it only by stating this condition word for word.
CREATE INDEX 採購明細資料_未入 ON 採購明細資料 (採購單號, 序)
  WHERE 入清 = 'N' OR 入清 = '' OR 入清 IS NULL;

-- The eight default remark lines of purchase orders: one row, no key.
CREATE TABLE 採購備註預設 (
  備註1  TEXT COLLATE NOCASE DEFAULT '',
  備註2  TEXT COLLATE NOCASE DEFAULT '',
  備註3  TEXT COLLATE NOCASE DEFAULT '',
  備註4  TEXT COLLATE NOCASE DEFAULT '',
  備註5  TEXT COLLATE NOCASE DEFAULT '',
  備註6  TEXT COLLATE NOCASE DEFAULT '',
  備註7  TEXT COLLATE NOCASE DEFAULT '',
  備註8  TEXT COLLATE NOCASE DEFAULT ''
);

-- Print work table of the purchase-order printouts, each order padded
-- with filler lines to whole pages. Filler lines must print as empty text
-- and 0, never NULL, so these columns keep the usual defaults.
CREATE TABLE 採購資料報表 (
  採購單號   TEXT COLLATE NOCASE NOT NULL,
  序         INTEGER NOT NULL,
  物料代號   TEXT COLLATE NOCASE DEFAULT '',
  物料名稱   TEXT COLLATE NOCASE DEFAULT '',
  規格       TEXT COLLATE NOCASE DEFAULT '',
  單位       TEXT COLLATE NOCASE DEFAULT '',
  備註       TEXT COLLATE NOCASE DEFAULT '',
  數量       REAL DEFAULT 0,
  單價       REAL DEFAULT 0,
  小計       REAL DEFAULT 0,
  PRIMARY KEY (採購單號, 序)
);

-- The purchase-order printouts' rows, read by position: the order's header,
-- the vendor's full name, the work row, the order's total, the eight default
-- remark lines and the buyer. Filler rows print as blanks and zeros.
CREATE VIEW 採購單 AS
SELECT
  r.採購單號 AS 採購單號,
  coalesce(p.採購日期, '') AS 採購日期,
  coalesce(p.交貨日期, '') AS 交貨日期,
  coalesce(p.廠商代號, '') AS 廠商代號,
  coalesce(v.廠商全銜, '') AS 廠商全銜,
  coalesce(p.發票號碼, '') AS 聯絡人,
  coalesce(p.傳真號碼, '') AS 傳真號碼,
  coalesce(p.聯絡電話, '') AS 聯絡電話,
  r.序 AS 序,
  coalesce(r.物料代號, '') AS 物料代號,
  coalesce(r.物料名稱, '') AS 物料名稱,
  coalesce(r.規格, '') AS 規格,
  coalesce(r.數量, 0) AS 數量,
  coalesce(r.單位, '') AS 單位,
  coalesce(r.單價, 0) AS 單價,
  coalesce(r.小計, 0) AS 小計,
  r.備註 AS 備註,
  coalesce(p.合計, 0) AS 合計,
  t.備註1 AS 備註1,
  t.備註2 AS 備註2,
  t.備註3 AS 備註3,
  t.備註4 AS 備註4,
  t.備註5 AS 備註5,
  t.備註6 AS 備註6,
  t.備註7 AS 備註7,
  t.備註8 AS 備註8,
  p.廠商簡稱 AS 廠商簡稱,
  p.業務員名稱 AS 業務員名稱
FROM 採購資料報表 r
LEFT JOIN 採購資料 p ON p.採購單號 = r.採購單號
LEFT JOIN 廠商資料 v ON v.廠商代號 = p.廠商代號
LEFT JOIN (SELECT * FROM 採購備註預設 ORDER BY rowid LIMIT 1) t ON 1 = 1;
