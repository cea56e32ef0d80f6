-- Finished-goods and material receipts and issues. Column conventions: see
-- admin/schema.sql. Stock itself lives in the product and material masters
-- and is moved by difference, so the "原" columns hold what the stock
-- currently reflects for a row and must never be NULL.

-- Finished-goods receipts: one product per document.
CREATE TABLE 產品入庫資料 (
  入庫單號   TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  入庫日期   TEXT COLLATE NOCASE DEFAULT '',
  工單單號   TEXT COLLATE NOCASE DEFAULT '',
  產品代號   TEXT COLLATE NOCASE DEFAULT '',
  產品名稱   TEXT COLLATE NOCASE DEFAULT '',
  入庫數量   REAL DEFAULT 0,
  原入庫數量 REAL DEFAULT 0,
  備註       TEXT COLLATE NOCASE DEFAULT '',
  客戶代號   TEXT COLLATE NOCASE DEFAULT ''
);
CREATE INDEX 產品入庫資料_產品代號 ON 產品入庫資料 (產品代號);
CREATE INDEX 產品入庫資料_客戶代號 ON 產品入庫資料 (客戶代號);
CREATE INDEX 產品入庫資料_工單單號 ON 產品入庫資料 (工單單號);

-- Finished-goods issues, from the issue form or made by delivery notes.
CREATE TABLE 產品出庫資料 (
  出庫單號   TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  出庫日期   TEXT COLLATE NOCASE DEFAULT '',
  工單單號   TEXT COLLATE NOCASE DEFAULT '',
  產品代號   TEXT COLLATE NOCASE DEFAULT '',
  產品名稱   TEXT COLLATE NOCASE DEFAULT '',
  出庫數量   REAL DEFAULT 0,
  原出庫數量 REAL DEFAULT 0,
  備註       TEXT COLLATE NOCASE DEFAULT '',
  客戶代號   TEXT COLLATE NOCASE DEFAULT '',
  送貨單號   TEXT COLLATE NOCASE DEFAULT ''
);
CREATE INDEX 產品出庫資料_產品代號 ON 產品出庫資料 (產品代號);
CREATE INDEX 產品出庫資料_客戶代號 ON 產品出庫資料 (客戶代號);
CREATE INDEX 產品出庫資料_工單單號 ON 產品出庫資料 (工單單號);
CREATE INDEX 產品出庫資料_送貨單號 ON 產品出庫資料 (送貨單號);

-- The work orders that no finished-goods receipt (issue) names yet, kept by
-- the triggers below, so the order pickers list the open ones newest first
-- without walking every order to find the few left (or to prove there are
-- none). Each table's rows follow from the orders and the receipts (issues):
-- the insert below fills it wherever the table is made, in a new file, in an
-- older one and after a repair.
CREATE TABLE 未入庫工單 (工單單號 TEXT COLLATE NOCASE NOT NULL PRIMARY KEY) WITHOUT ROWID;
INSERT INTO 未入庫工單 SELECT 工單單號 FROM 訂單資料
  WHERE NOT EXISTS (SELECT 1 FROM 產品入庫資料 WHERE 產品入庫資料.工單單號 = 訂單資料.工單單號);
CREATE TRIGGER 未入庫工單_訂單新增 AFTER INSERT ON 訂單資料 BEGIN
  INSERT INTO 未入庫工單 SELECT new.工單單號
    WHERE NOT EXISTS (SELECT 1 FROM 產品入庫資料 WHERE 產品入庫資料.工單單號 = new.工單單號) ON CONFLICT DO NOTHING;
END;
CREATE TRIGGER 未入庫工單_訂單刪除 AFTER DELETE ON 訂單資料 BEGIN
  DELETE FROM 未入庫工單 WHERE 工單單號 = old.工單單號;
END;
CREATE TRIGGER 未入庫工單_訂單改號 AFTER UPDATE OF 工單單號 ON 訂單資料 BEGIN
  DELETE FROM 未入庫工單 WHERE 工單單號 = old.工單單號;
  INSERT INTO 未入庫工單 SELECT new.工單單號
    WHERE NOT EXISTS (SELECT 1 FROM 產品入庫資料 WHERE 產品入庫資料.工單單號 = new.工單單號) ON CONFLICT DO NOTHING;
END;
CREATE TRIGGER 未入庫工單_入庫新增 AFTER INSERT ON 產品入庫資料 BEGIN
  DELETE FROM 未入庫工單 WHERE 工單單號 = new.工單單號;
END;
CREATE TRIGGER 未入庫工單_入庫刪除 AFTER DELETE ON 產品入庫資料 BEGIN
  INSERT INTO 未入庫工單 SELECT 工單單號 FROM 訂單資料 WHERE 工單單號 = old.工單單號
    AND NOT EXISTS (SELECT 1 FROM 產品入庫資料 WHERE 產品入庫資料.工單單號 = old.工單單號) ON CONFLICT DO NOTHING;
END;
CREATE TRIGGER 未入庫工單_入庫改單 AFTER UPDATE OF 工單單號 ON 產品入庫資料 BEGIN
  INSERT INTO 未入庫工單 SELECT 工單單號 FROM 訂單資料 WHERE 工單單號 = old.工單單號
    AND NOT EXISTS (SELECT 1 FROM 產品入庫資料 WHERE 產品入庫資料.工單單號 = old.工單單號) ON CONFLICT DO NOTHING;
  DELETE FROM 未入庫工單 WHERE 工單單號 = new.工單單號;
END;

CREATE TABLE 未出庫工單 (工單單號 TEXT COLLATE NOCASE NOT NULL PRIMARY KEY) WITHOUT ROWID;
INSERT INTO 未出庫工單 SELECT 工單單號 FROM 訂單資料
  WHERE NOT EXISTS (SELECT 1 FROM 產品出庫資料 WHERE 產品出庫資料.工單單號 = 訂單資料.工單單號);
CREATE TRIGGER 未出庫工單_訂單新增 AFTER INSERT ON 訂單資料 BEGIN
  INSERT INTO 未出庫工單 SELECT new.工單單號
    WHERE NOT EXISTS (SELECT 1 FROM 產品出庫資料 WHERE 產品出庫資料.工單單號 = new.工單單號) ON CONFLICT DO NOTHING;
END;
CREATE TRIGGER 未出庫工單_訂單刪除 AFTER DELETE ON 訂單資料 BEGIN
  DELETE FROM 未出庫工單 WHERE 工單單號 = old.工單單號;
END;
CREATE TRIGGER 未出庫工單_訂單改號 AFTER UPDATE OF 工單單號 ON 訂單資料 BEGIN
  DELETE FROM 未出庫工單 WHERE 工單單號 = old.工單單號;
  INSERT INTO 未出庫工單 SELECT new.工單單號
    WHERE NOT EXISTS (SELECT 1 FROM 產品出庫資料 WHERE 產品出庫資料.工單單號 = new.工單單號) ON CONFLICT DO NOTHING;
END;
CREATE TRIGGER 未出庫工單_出庫新增 AFTER INSERT ON 產品出庫資料 BEGIN
  DELETE FROM 未出庫工單 WHERE 工單單號 = new.工單單號;
END;
CREATE TRIGGER 未出庫工單_出庫刪除 AFTER DELETE ON 產品出庫資料 BEGIN
  INSERT INTO 未出庫工單 SELECT 工單單號 FROM 訂單資料 WHERE 工單單號 = old.工單單號
    AND NOT EXISTS (SELECT 1 FROM 產品出庫資料 WHERE 產品出庫資料.工單單號 = old.工單單號) ON CONFLICT DO NOTHING;
END;
CREATE TRIGGER 未出庫工單_出庫改單 AFTER UPDATE OF 工單單號 ON 產品出庫資料 BEGIN
  INSERT INTO 未出庫工單 SELECT 工單單號 FROM 訂單資料 WHERE 工單單號 = old.工單單號
    AND NOT EXISTS (SELECT 1 FROM 產品出庫資料 WHERE 產品出庫資料.工單單號 = old.工單單號) ON CONFLICT DO NOTHING;
  DELETE FROM 未出庫工單 WHERE 工單單號 = new.工單單號;
END;

-- Material receipt header. 已付金額 is kept by the payment write-off.
-- 廠商代號 and 發票稅率 are what the receipt is payable to and at, fixed by
-- its save: the vendor of its order and that vendor's rate (a percent) at
-- the time. A Null rate: not fixed yet (a receipt stored before they were
-- kept, or written without them).
CREATE TABLE 物料入庫資料 (
  入庫單號   TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  單別       TEXT COLLATE NOCASE DEFAULT '',
  入庫日期   TEXT COLLATE NOCASE DEFAULT '',
  經辦代號   TEXT COLLATE NOCASE DEFAULT '',
  經辦名稱   TEXT COLLATE NOCASE DEFAULT '',
  採購單號   TEXT COLLATE NOCASE DEFAULT '',
  備註       TEXT COLLATE NOCASE DEFAULT '',
  付款年月   TEXT COLLATE NOCASE DEFAULT '',
  合計       REAL DEFAULT 0,
  已付金額   REAL DEFAULT 0,
  廠商代號   TEXT COLLATE NOCASE DEFAULT '',
  發票稅率   REAL
);
CREATE INDEX 物料入庫資料_採購單號 ON 物料入庫資料 (採購單號);
-- A vendor's open items by payment month (the payable side of the write-off).
CREATE INDEX 物料入庫資料_廠商代號 ON 物料入庫資料 (廠商代號, 付款年月 COLLATE BINARY);
-- The receipts still open (未付金額 of 採購未付明細 not 0), so the vendors
-- with something to pay are found without reading every paid receipt. A
-- statement meets it only by stating this condition word for word.
CREATE INDEX 物料入庫資料_未付 ON 物料入庫資料 (廠商代號, 付款年月 COLLATE BINARY)
  WHERE round(coalesce(合計, 0) + round(coalesce(合計, 0) * max(coalesce(發票稅率, 0), 0) / 100.0)
              - coalesce(已付金額, 0), 4) <> 0;
-- A receipt not fixed yet takes its payable from its order as the order
-- stands now: once for the rows an older file or a copy brings, and at the
-- insert of a row written without it.
UPDATE 物料入庫資料 SET
  廠商代號 = coalesce((SELECT p.廠商代號 FROM 採購資料 p WHERE p.採購單號 = 物料入庫資料.採購單號), ''),
  發票稅率 = coalesce((SELECT v.發票稅率 FROM 採購資料 p JOIN 廠商資料 v ON v.廠商代號 = p.廠商代號
                        WHERE p.採購單號 = 物料入庫資料.採購單號), 0)
  WHERE 發票稅率 IS NULL;
CREATE TRIGGER 物料入庫資料_應付 AFTER INSERT ON 物料入庫資料 WHEN new.發票稅率 IS NULL BEGIN
  UPDATE 物料入庫資料 SET
    廠商代號 = coalesce((SELECT p.廠商代號 FROM 採購資料 p WHERE p.採購單號 = new.採購單號), ''),
    發票稅率 = coalesce((SELECT v.發票稅率 FROM 採購資料 p JOIN 廠商資料 v ON v.廠商代號 = p.廠商代號
                          WHERE p.採購單號 = new.採購單號), 0)
    WHERE 入庫單號 = new.入庫單號;
END;
-- The payable lists read receipts by payment month (byte for byte: see the
-- open items in accounts/schema.sql).
CREATE INDEX 物料入庫資料_付款年月 ON 物料入庫資料 (付款年月 COLLATE BINARY);
-- An employee's code is indexed with the name kept beside it: a change of
-- employee finds the copies that differ from the index alone.
CREATE INDEX 物料入庫資料_經辦代號 ON 物料入庫資料 (經辦代號, 經辦名稱);
-- The receipt list reads a range of dates in date and number order.
CREATE INDEX 物料入庫資料_入庫日期 ON 物料入庫資料 (入庫日期, 入庫單號);

-- Material receipt lines. The line sheet is filled from the columns in
-- table order, so the ten line columns come first and the key after them.
CREATE TABLE 物料入庫明細 (
  物料代號   TEXT COLLATE NOCASE DEFAULT '',
  物料名稱   TEXT COLLATE NOCASE DEFAULT '',
  規格       TEXT COLLATE NOCASE DEFAULT '',
  數量       REAL DEFAULT 0,
  單位       TEXT COLLATE NOCASE DEFAULT '',
  單價       REAL DEFAULT 0,
  小計       REAL DEFAULT 0,
  備註       TEXT COLLATE NOCASE DEFAULT '',
  採購序     INTEGER DEFAULT 0,
  入清       TEXT COLLATE NOCASE DEFAULT '',
  序         INTEGER NOT NULL,
  入庫單號   TEXT COLLATE NOCASE NOT NULL,
  PRIMARY KEY (入庫單號, 序)
);
CREATE INDEX 物料入庫明細_物料 ON 物料入庫明細 (物料代號, 規格);

-- Material issue header; every column text.
CREATE TABLE 物料出庫資料 (
  出庫單號   TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  單別       TEXT COLLATE NOCASE DEFAULT '',
  出庫日期   TEXT COLLATE NOCASE DEFAULT '',
  經辦代號   TEXT COLLATE NOCASE DEFAULT '',
  經辦名稱   TEXT COLLATE NOCASE DEFAULT '',
  領料人代號 TEXT COLLATE NOCASE DEFAULT '',
  領料人名稱 TEXT COLLATE NOCASE DEFAULT '',
  備註       TEXT COLLATE NOCASE DEFAULT ''
);
CREATE INDEX 物料出庫資料_經辦代號 ON 物料出庫資料 (經辦代號, 經辦名稱);
CREATE INDEX 物料出庫資料_領料人代號 ON 物料出庫資料 (領料人代號, 領料人名稱);
CREATE INDEX 物料出庫資料_出庫日期 ON 物料出庫資料 (出庫日期, 出庫單號);

-- Material issue lines, in line-sheet order.
CREATE TABLE 物料出庫明細 (
  物料代號   TEXT COLLATE NOCASE DEFAULT '',
  物料名稱   TEXT COLLATE NOCASE DEFAULT '',
  規格       TEXT COLLATE NOCASE DEFAULT '',
  數量       REAL DEFAULT 0,
  單位       TEXT COLLATE NOCASE DEFAULT '',
  原資料     TEXT COLLATE NOCASE DEFAULT '',
  原出庫數量 REAL DEFAULT 0,
  序         INTEGER NOT NULL,
  出庫單號   TEXT COLLATE NOCASE NOT NULL,
  PRIMARY KEY (出庫單號, 序)
);
CREATE INDEX 物料出庫明細_物料 ON 物料出庫明細 (物料代號, 規格);

-- Print work tables of the material slips: seven rows to a page, blank
-- rows after the lines.
CREATE TABLE 物料入庫明細報表 (
  入庫單號   TEXT COLLATE NOCASE NOT NULL,
  序         INTEGER NOT NULL,
  物料代號   TEXT COLLATE NOCASE,
  物料名稱   TEXT COLLATE NOCASE,
  規格       TEXT COLLATE NOCASE,
  數量       TEXT COLLATE NOCASE,
  單位       TEXT COLLATE NOCASE,
  PRIMARY KEY (入庫單號, 序)
);

CREATE TABLE 物料出庫明細報表 (
  出庫單號   TEXT COLLATE NOCASE NOT NULL,
  序         INTEGER NOT NULL,
  物料代號   TEXT COLLATE NOCASE,
  物料名稱   TEXT COLLATE NOCASE,
  規格       TEXT COLLATE NOCASE,
  數量       TEXT COLLATE NOCASE,
  單位       TEXT COLLATE NOCASE,
  PRIMARY KEY (出庫單號, 序)
);

-- The slips read their work rows with the document's header, the first
-- columns in the order they print.
CREATE VIEW 物料入庫單 AS
SELECT r.入庫單號, h.入庫日期, h.經辦名稱, h.備註, r.物料代號, r.物料名稱, r.規格, r.數量, r.單位, r.序
  FROM 物料入庫明細報表 r JOIN 物料入庫資料 h ON h.入庫單號 = r.入庫單號;

CREATE VIEW 物料出庫單 AS
SELECT r.出庫單號, h.出庫日期, h.領料人名稱, h.經辦名稱, h.備註, r.物料代號, r.物料名稱, r.規格, r.數量, r.單位, r.序
  FROM 物料出庫明細報表 r JOIN 物料出庫資料 h ON h.出庫單號 = r.出庫單號;

-- The lists: one row per document line with its header; ID is the line's rowid.
CREATE VIEW 物料入庫明細表 AS
SELECT d.rowid AS "ID", h.入庫日期, h.入庫單號, d.序, h.單別, d.物料代號, d.物料名稱, d.規格, d.數量, d.單位,
       h.經辦代號, h.經辦名稱
  FROM 物料入庫明細 d JOIN 物料入庫資料 h ON h.入庫單號 = d.入庫單號;

CREATE VIEW 物料出庫明細表 AS
SELECT d.rowid AS "ID", h.出庫日期, h.出庫單號, d.序, h.單別, d.物料代號, d.物料名稱, d.規格, d.數量, d.單位,
       h.經辦代號, h.經辦名稱, h.領料人名稱
  FROM 物料出庫明細 d JOIN 物料出庫資料 h ON h.出庫單號 = d.出庫單號;

-- How often the numbers of each document table a form holds in memory
-- changed (a document added, deleted or renumbered), kept by the triggers
-- below: the form finds in one probe whether the numbers it holds are
-- still the table's, without counting its rows. A table with no row here
-- has had no change counted yet (0).
CREATE TABLE 單號異動 (
  資料表 TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  次數   INTEGER NOT NULL DEFAULT 0
) WITHOUT ROWID;
CREATE TRIGGER 單號異動_產品入庫新增 AFTER INSERT ON 產品入庫資料 BEGIN
  INSERT INTO 單號異動 (資料表, 次數) VALUES ('產品入庫資料', 1) ON CONFLICT (資料表) DO UPDATE SET 次數 = 單號異動.次數 + 1;
END;
CREATE TRIGGER 單號異動_產品入庫刪除 AFTER DELETE ON 產品入庫資料 BEGIN
  INSERT INTO 單號異動 (資料表, 次數) VALUES ('產品入庫資料', 1) ON CONFLICT (資料表) DO UPDATE SET 次數 = 單號異動.次數 + 1;
END;
CREATE TRIGGER 單號異動_產品入庫改號 AFTER UPDATE OF 入庫單號 ON 產品入庫資料 WHEN new.入庫單號 <> old.入庫單號 BEGIN
  INSERT INTO 單號異動 (資料表, 次數) VALUES ('產品入庫資料', 1) ON CONFLICT (資料表) DO UPDATE SET 次數 = 單號異動.次數 + 1;
END;
CREATE TRIGGER 單號異動_產品出庫新增 AFTER INSERT ON 產品出庫資料 BEGIN
  INSERT INTO 單號異動 (資料表, 次數) VALUES ('產品出庫資料', 1) ON CONFLICT (資料表) DO UPDATE SET 次數 = 單號異動.次數 + 1;
END;
CREATE TRIGGER 單號異動_產品出庫刪除 AFTER DELETE ON 產品出庫資料 BEGIN
  INSERT INTO 單號異動 (資料表, 次數) VALUES ('產品出庫資料', 1) ON CONFLICT (資料表) DO UPDATE SET 次數 = 單號異動.次數 + 1;
END;
CREATE TRIGGER 單號異動_產品出庫改號 AFTER UPDATE OF 出庫單號 ON 產品出庫資料 WHEN new.出庫單號 <> old.出庫單號 BEGIN
  INSERT INTO 單號異動 (資料表, 次數) VALUES ('產品出庫資料', 1) ON CONFLICT (資料表) DO UPDATE SET 次數 = 單號異動.次數 + 1;
END;
CREATE TRIGGER 單號異動_物料入庫新增 AFTER INSERT ON 物料入庫資料 BEGIN
  INSERT INTO 單號異動 (資料表, 次數) VALUES ('物料入庫資料', 1) ON CONFLICT (資料表) DO UPDATE SET 次數 = 單號異動.次數 + 1;
END;
CREATE TRIGGER 單號異動_物料入庫刪除 AFTER DELETE ON 物料入庫資料 BEGIN
  INSERT INTO 單號異動 (資料表, 次數) VALUES ('物料入庫資料', 1) ON CONFLICT (資料表) DO UPDATE SET 次數 = 單號異動.次數 + 1;
END;
CREATE TRIGGER 單號異動_物料入庫改號 AFTER UPDATE OF 入庫單號 ON 物料入庫資料 WHEN new.入庫單號 <> old.入庫單號 BEGIN
  INSERT INTO 單號異動 (資料表, 次數) VALUES ('物料入庫資料', 1) ON CONFLICT (資料表) DO UPDATE SET 次數 = 單號異動.次數 + 1;
END;
CREATE TRIGGER 單號異動_物料出庫新增 AFTER INSERT ON 物料出庫資料 BEGIN
  INSERT INTO 單號異動 (資料表, 次數) VALUES ('物料出庫資料', 1) ON CONFLICT (資料表) DO UPDATE SET 次數 = 單號異動.次數 + 1;
END;
CREATE TRIGGER 單號異動_物料出庫刪除 AFTER DELETE ON 物料出庫資料 BEGIN
  INSERT INTO 單號異動 (資料表, 次數) VALUES ('物料出庫資料', 1) ON CONFLICT (資料表) DO UPDATE SET 次數 = 單號異動.次數 + 1;
END;
CREATE TRIGGER 單號異動_物料出庫改號 AFTER UPDATE OF 出庫單號 ON 物料出庫資料 WHEN new.出庫單號 <> old.出庫單號 BEGIN
  INSERT INTO 單號異動 (資料表, 次數) VALUES ('物料出庫資料', 1) ON CONFLICT (資料表) DO UPDATE SET 次數 = 單號異動.次數 + 1;
END;
