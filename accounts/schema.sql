-- Receipt and payment write-off, billing statements and bulk mail, and
-- indirect expenses and income. Column conventions: see admin/schema.sql.
-- The write-off and indirect line tables are loaded into their grids by
-- position, so their line columns come first and the key after them.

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

-- Bulk-mail lists of customers and of vendors, refilled by every output.
CREATE TABLE 大宗郵件 (
  客戶代號 TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  聯絡人 TEXT COLLATE NOCASE DEFAULT ''
);
CREATE TABLE 大宗郵件1 (
  廠商代號 TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  聯絡人 TEXT COLLATE NOCASE DEFAULT ''
);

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
  l.rowid AS "ID"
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
  l.rowid AS "ID"
FROM 間接收入資料 h
JOIN 間接收入明細 l ON l.單號 = h.單號;
-- The open items of delivery notes, one row a note: the amount due is the
-- note's 總計; 已收金額 is what the receipt write-offs have applied to it as
-- they keep it on the note (allowances included); 折讓 the allowances alone,
-- summed from the stored write-off lines; 未收金額 what is still open, never
-- Null, rounded to four decimals so a note settled in parts reads exactly 0.
-- The write-off form offers these items and the receivable lists print them.
-- Months are digits and compare byte for byte here: SQLite takes a month
-- range into a grouping view (the ageing lists, the monthly summary) and
-- onto the month's index only for byte-wise grouping keys.
CREATE VIEW 送貨未銷明細 AS
SELECT
  n.客戶代號 AS 客戶代號,
  n.請款年月 COLLATE BINARY AS 請款年月,
  n.送貨單號 AS 送貨單號,
  coalesce(n.總計, 0) AS 應收金額,
  coalesce(n.已收金額, 0) AS 已收金額,
  round(coalesce(n.總計, 0) - coalesce(n.已收金額, 0), 4) AS 未收金額,
  coalesce((SELECT sum(l.折讓金額) FROM 收款銷帳明細 l WHERE l.送貨單號 = n.送貨單號), 0) AS 折讓
FROM 送貨資料 n;

-- The open items of material receipts made against a purchase order, one
-- row a receipt. Its vendor and rate are those its save fixed on it (the
-- order's vendor and that vendor's 發票稅率 then), so a later change of
-- either, or an order deleted since, leaves what it owes as it was; its tax
-- is its 合計 at that rate (a percent, none when not above 0), rounded to
-- whole dollars as the documents round theirs; 總計 (the amount payable) is
-- the two together. 已付金額, 折讓 and 未付金額 as on the receivable side.
-- 廠商代號 is the receipt's own column, so a vendor's items are read through
-- 物料入庫資料_廠商代號 in payment-month order.
CREATE VIEW 採購未付明細 AS
SELECT
  廠商代號, 付款年月, 入庫單號, 合計, 稅額, 合計 + 稅額 AS 總計, 已付金額,
  round(合計 + 稅額 - 已付金額, 4) AS 未付金額, 折讓, 採購單號, 採購日期
FROM (
  SELECT
    r.廠商代號 AS 廠商代號,
    r.付款年月 COLLATE BINARY AS 付款年月,
    r.入庫單號 AS 入庫單號,
    coalesce(r.合計, 0) AS 合計,
    round(coalesce(r.合計, 0) * CASE WHEN r.發票稅率 > 0 THEN r.發票稅率 ELSE 0 END / 100.0) AS 稅額,
    coalesce(r.已付金額, 0) AS 已付金額,
    coalesce((SELECT sum(l.折讓金額) FROM 付款銷帳明細 l WHERE l.入庫單號 = r.入庫單號), 0) AS 折讓,
    r.採購單號 AS 採購單號,
    coalesce(p.採購日期, '') AS 採購日期
  FROM 物料入庫資料 r
  LEFT JOIN 採購資料 p ON p.採購單號 = r.採購單號
  WHERE coalesce(r.採購單號, '') <> ''
) AS 入庫;

-- The outstanding lists read their rows by name and look ahead at the
-- party code by position: it stands second.
-- These four lists read a year of notes at once, so they sum the
-- allowances of every note in one pass and join the sums, where the
-- open-items views above look each note's up (on the server twice a note,
-- once for each column that shows them). Their amounts are those views'.
CREATE VIEW 未收款明細表 AS
SELECT
  n.送貨單號 AS 送貨單號,
  n.客戶代號 AS 客戶代號,
  coalesce(c.客戶簡稱, '') AS 客戶簡稱,
  n.請款年月 COLLATE BINARY AS 請款年月,
  coalesce(n.總計, 0) AS 應收金額,
  coalesce(n.已收金額, 0) - coalesce(d.折讓, 0) AS 已收金額,
  coalesce(d.折讓, 0) AS 折讓,
  round(coalesce(n.總計, 0) - coalesce(n.已收金額, 0), 4) AS 未收金額
FROM 送貨資料 n
LEFT JOIN (SELECT l.送貨單號 AS 送貨單號, sum(l.折讓金額) AS 折讓 FROM 收款銷帳明細 l GROUP BY l.送貨單號) d
  ON d.送貨單號 = n.送貨單號
LEFT JOIN 客戶資料 c ON c.客戶代號 = n.客戶代號;

CREATE VIEW 未付款明細表 AS
SELECT
  o.入庫單號 AS 入庫單號,
  o.廠商代號 AS 廠商代號,
  coalesce(v.廠商簡稱, '') AS 廠商簡稱,
  o.付款年月 AS 付款年月,
  o.合計 + o.稅額 AS 應付金額,
  o.已付金額 - o.折讓 AS 已付金額,
  o.折讓 AS 折讓,
  round(o.合計 + o.稅額 - o.已付金額, 4) AS 未付金額
FROM (
  SELECT
    r.入庫單號 AS 入庫單號,
    r.廠商代號 AS 廠商代號,
    r.付款年月 COLLATE BINARY AS 付款年月,
    coalesce(r.合計, 0) AS 合計,
    round(coalesce(r.合計, 0) * CASE WHEN r.發票稅率 > 0 THEN r.發票稅率 ELSE 0 END / 100.0) AS 稅額,
    coalesce(r.已付金額, 0) AS 已付金額,
    coalesce(d.折讓, 0) AS 折讓
  FROM 物料入庫資料 r
  LEFT JOIN (SELECT l.入庫單號 AS 入庫單號, sum(l.折讓金額) AS 折讓 FROM 付款銷帳明細 l GROUP BY l.入庫單號) d
    ON d.入庫單號 = r.入庫單號
  WHERE coalesce(r.採購單號, '') <> ''
) AS o
LEFT JOIN 廠商資料 v ON v.廠商代號 = o.廠商代號;

-- The ageing lists: one row a party and month, the party code second.
-- The items are summed by party and month before the party's name and
-- telephone are joined, one look-up a line rather than one an item.
CREATE VIEW 未收帳齡分析 AS
SELECT
  o.請款年月 AS 請款年月,
  o.客戶代號 AS 客戶代號,
  coalesce(c.客戶簡稱, '') AS 客戶簡稱,
  coalesce(c.電話1, '') AS 電話1,
  o.應收金額 AS 應收金額,
  o.已收金額 AS 已收金額,
  o.折讓 AS 折讓,
  o.未收金額 AS 未收金額
FROM (
  SELECT
    n.客戶代號 AS 客戶代號,
    n.請款年月 COLLATE BINARY AS 請款年月,
    sum(coalesce(n.總計, 0)) AS 應收金額,
    sum(coalesce(n.已收金額, 0) - coalesce(d.折讓, 0)) AS 已收金額,
    sum(coalesce(d.折讓, 0)) AS 折讓,
    round(sum(round(coalesce(n.總計, 0) - coalesce(n.已收金額, 0), 4)), 4) AS 未收金額
  FROM 送貨資料 n
  LEFT JOIN (SELECT l.送貨單號 AS 送貨單號, sum(l.折讓金額) AS 折讓 FROM 收款銷帳明細 l GROUP BY l.送貨單號) d
    ON d.送貨單號 = n.送貨單號
  GROUP BY n.客戶代號, n.請款年月 COLLATE BINARY
) AS o
LEFT JOIN 客戶資料 c ON c.客戶代號 = o.客戶代號;

CREATE VIEW 未付帳齡分析 AS
SELECT
  o.付款年月 AS 付款年月,
  o.廠商代號 AS 廠商代號,
  coalesce(v.廠商簡稱, '') AS 廠商簡稱,
  coalesce(v.電話1, '') AS 電話1,
  o.應付金額 AS 應付金額,
  o.已付金額 AS 已付金額,
  o.折讓 AS 折讓,
  o.未付金額 AS 未付金額
FROM (
  SELECT
    i.廠商代號 AS 廠商代號,
    i.付款年月 AS 付款年月,
    sum(i.合計 + i.稅額) AS 應付金額,
    sum(i.已付金額 - i.折讓) AS 已付金額,
    sum(i.折讓) AS 折讓,
    round(sum(round(i.合計 + i.稅額 - i.已付金額, 4)), 4) AS 未付金額
  FROM (
    SELECT
      r.廠商代號 AS 廠商代號,
      r.付款年月 COLLATE BINARY AS 付款年月,
      coalesce(r.合計, 0) AS 合計,
      round(coalesce(r.合計, 0) * CASE WHEN r.發票稅率 > 0 THEN r.發票稅率 ELSE 0 END / 100.0) AS 稅額,
      coalesce(r.已付金額, 0) AS 已付金額,
      coalesce(d.折讓, 0) AS 折讓
    FROM 物料入庫資料 r
    LEFT JOIN (SELECT l.入庫單號 AS 入庫單號, sum(l.折讓金額) AS 折讓 FROM 付款銷帳明細 l GROUP BY l.入庫單號) d
      ON d.入庫單號 = r.入庫單號
    WHERE coalesce(r.採購單號, '') <> ''
  ) AS i
  GROUP BY i.廠商代號, i.付款年月
) AS o
LEFT JOIN 廠商資料 v ON v.廠商代號 = o.廠商代號;

-- The billing statements' lines: one row a delivery line, with its note's
-- billing month, date and totals, its customer, and the customer's order
-- number, finished size and die sizes of the line's work order. The
-- statements read 請款年月 and 客戶代號 by position (third and fourth), the
-- rest by name; a line whose customer or work order is gone still shows.
CREATE VIEW 請款明細表 AS
SELECT
  l.送貨單號 AS 送貨單號,
  l.序 AS 序,
  h.請款年月 COLLATE BINARY AS 請款年月,
  h.客戶代號 AS 客戶代號,
  h.送貨日期 AS 送貨日期,
  coalesce(d.客戶單號, '') AS 客戶單號,
  l.印件代號 AS 印件代號,
  l.印件名稱 AS 印件名稱,
  l.數量 AS 數量,
  l.單位 AS 單位,
  l.單價 AS 單價,
  l.小計 AS 小計,
  h.合計 AS 合計,
  h.稅額 AS 稅額,
  h.總計 AS 總計,
  coalesce(c.客戶全銜, '') AS 客戶全銜,
  coalesce(c.通訊地址, '') AS 通訊地址,
  coalesce(c.電話1, '') AS 電話1,
  coalesce(c.傳真號碼, '') AS 傳真號碼,
  coalesce(c.聯絡人, '') AS 聯絡人,
  coalesce(c.收款方式, '') AS 收款方式,
  coalesce(c.統一編號, '') AS 統一編號,
  coalesce(o.成品尺寸, '') AS 成品尺寸,
  coalesce(o.刀模尺寸1, '') AS 刀模尺寸1,
  coalesce(o.刀模尺寸2, '') AS 刀模尺寸2
FROM 送貨資料 h
  JOIN 送貨明細資料 l ON l.送貨單號 = h.送貨單號
  LEFT JOIN 客戶資料 c ON c.客戶代號 = h.客戶代號
  LEFT JOIN 訂單資料 o ON o.工單單號 = l.工單單號 AND l.工單單號 <> ''
  LEFT JOIN 訂單資料1 d ON d.工單單號 = l.工單單號 AND l.工單單號 <> '';

-- What each customer is billed for each billing month: the sums of its
-- notes' 合計, 稅額 and 總計, with its short name, telephone and contact
-- (empty for a customer since removed). The customer bulk mail takes its
-- customers of a month from it.
CREATE VIEW 每月請款 AS
SELECT
  h.請款年月 COLLATE BINARY AS 請款年月,
  h.客戶代號 AS 客戶代號,
  coalesce(c.客戶簡稱, '') AS 客戶簡稱,
  coalesce(c.電話1, '') AS 電話1,
  coalesce(c.聯絡人, '') AS 聯絡人,
  sum(h.合計) AS 合計,
  sum(h.稅額) AS 稅額,
  sum(h.總計) AS 總計
FROM 送貨資料 h
  LEFT JOIN 客戶資料 c ON c.客戶代號 = h.客戶代號
GROUP BY h.請款年月 COLLATE BINARY, h.客戶代號, c.客戶簡稱, c.電話1, c.聯絡人;

-- What each vendor is owed for each payment month, before tax, of tax and
-- in all; the vendor bulk mail takes its vendors of a month from it.
CREATE VIEW 每月付款 AS
SELECT
  o.付款年月 AS 付款年月,
  o.廠商代號 AS 廠商代號,
  coalesce(v.廠商簡稱, '') AS 廠商簡稱,
  coalesce(v.電話1, '') AS 電話1,
  coalesce(v.聯絡人, '') AS 聯絡人,
  sum(o.合計) AS 合計,
  sum(o.稅額) AS 稅額,
  sum(o.總計) AS 總計
FROM 採購未付明細 o
LEFT JOIN 廠商資料 v ON v.廠商代號 = o.廠商代號
GROUP BY o.付款年月, o.廠商代號, v.廠商簡稱, v.電話1, v.聯絡人;

-- The reconciliation sheet: one row a receipt line, with its receipt's
-- amounts and its vendor repeated on each.
CREATE VIEW 應付帳款核對單 AS
SELECT
  o.廠商代號 AS 廠商代號,
  coalesce(v.廠商簡稱, '') AS 廠商簡稱,
  coalesce(v.聯絡人, '') AS 聯絡人,
  coalesce(v.電話1, '') AS 電話1,
  coalesce(v.付款方式, '') AS 付款方式,
  coalesce(v.發票稅率, 0) AS 發票稅率,
  o.付款年月 AS 付款年月,
  o.入庫單號 AS 入庫單號,
  o.採購日期 AS 採購日期,
  o.採購單號 AS 採購單號,
  o.合計 AS 合計,
  o.稅額 AS 稅額,
  o.總計 AS 總計,
  l.序 AS 序,
  l.物料代號 AS 物料代號,
  l.物料名稱 AS 物料名稱,
  l.規格 AS 規格,
  l.數量 AS 數量,
  l.單位 AS 單位,
  l.單價 AS 單價,
  l.小計 AS 小計
FROM 採購未付明細 o
JOIN 物料入庫明細 l ON l.入庫單號 = o.入庫單號
LEFT JOIN 廠商資料 v ON v.廠商代號 = o.廠商代號;

-- The write-off lists: one row a document with its party's short name,
-- columns as the lists read them by name. A document whose party row is
-- gone is kept, with an empty name.
CREATE VIEW 收款銷帳明細表 AS
SELECT
  h.銷帳單號 AS 銷帳單號,
  h.客戶代號 AS 客戶代號,
  coalesce(c.客戶簡稱, '') AS 客戶簡稱,
  h.日期 AS 日期,
  h.支票金額 AS 支票金額,
  h.現金 AS 現金,
  h.合計 AS 合計,
  h.支票號碼 AS 支票號碼,
  h.到期日 AS 到期日,
  h.入帳銀行 AS 入帳銀行
FROM 收款銷帳資料 h
LEFT JOIN 客戶資料 c ON c.客戶代號 = h.客戶代號;

CREATE VIEW 付款銷帳明細表 AS
SELECT
  h.付款單號 AS 付款單號,
  h.廠商代號 AS 廠商代號,
  coalesce(v.廠商簡稱, '') AS 廠商簡稱,
  h.日期 AS 日期,
  h.支票金額 AS 支票金額,
  h.現金 AS 現金,
  h.合計 AS 合計,
  h.支票號碼 AS 支票號碼,
  h.到期日 AS 到期日,
  h.付款銀行 AS 付款銀行
FROM 付款銷帳資料 h
LEFT JOIN 廠商資料 v ON v.廠商代號 = h.廠商代號;

-- The write-off lists and query read documents by date.
CREATE INDEX 收款銷帳資料_日期 ON 收款銷帳資料 (日期);
CREATE INDEX 付款銷帳資料_日期 ON 付款銷帳資料 (日期);
