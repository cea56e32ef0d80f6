-- Quotations, work orders, ganging, delivery, billing and bulk mail.
-- Column conventions: see admin/schema.sql. Print work tables are emptied
-- and refilled by their print runs; their padding rows carry NULL where a
-- line has no value, so their columns have no default.

-- Quotation header.
CREATE TABLE 報價資料 (
  報價單號 TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  報價日期 TEXT COLLATE NOCASE DEFAULT '',
  成交 TEXT COLLATE NOCASE DEFAULT '',
  客戶代號 TEXT COLLATE NOCASE DEFAULT '',
  聯絡電話 TEXT COLLATE NOCASE DEFAULT '',
  傳真電話 TEXT COLLATE NOCASE DEFAULT '',
  聯絡人 TEXT COLLATE NOCASE DEFAULT '',
  品名 TEXT COLLATE NOCASE DEFAULT '',
  合計 REAL DEFAULT 0,
  稅額 REAL DEFAULT 0,
  總計 REAL DEFAULT 0,
  備註 TEXT COLLATE NOCASE DEFAULT ''
);
CREATE INDEX 報價資料_客戶代號 ON 報價資料 (客戶代號);
-- No index on 報價日期: the query list walks the numbers newest first, its
-- own order, and stops once a screen is read; with a date index SQLite would
-- read and sort every line in the date range before the first row.

-- Quotation lines. The line sheet is filled from the columns in table
-- order, so the nine line columns come first and the key after them.
CREATE TABLE 報價明細 (
  項目 TEXT COLLATE NOCASE DEFAULT '',
  材質 TEXT COLLATE NOCASE DEFAULT '',
  顏色 TEXT COLLATE NOCASE DEFAULT '',
  規格 TEXT COLLATE NOCASE DEFAULT '',
  數量 REAL DEFAULT 0,
  單位 TEXT COLLATE NOCASE DEFAULT '',
  單價 REAL DEFAULT 0,
  小計 REAL DEFAULT 0,
  備註 TEXT COLLATE NOCASE DEFAULT '',
  報價單號 TEXT COLLATE NOCASE NOT NULL,
  序 INTEGER NOT NULL,
  PRIMARY KEY (報價單號, 序)
);

-- Print work table of the quotation printout: the lines as text, each
-- quotation padded with blank rows to whole pages.
CREATE TABLE 報價明細報表 (
  報價單號 TEXT COLLATE NOCASE,
  序 INTEGER,
  項目 TEXT COLLATE NOCASE,
  材質 TEXT COLLATE NOCASE,
  顏色 TEXT COLLATE NOCASE,
  規格 TEXT COLLATE NOCASE,
  數量 TEXT COLLATE NOCASE,
  單位 TEXT COLLATE NOCASE,
  單價 TEXT COLLATE NOCASE,
  小計 TEXT COLLATE NOCASE,
  備註 TEXT COLLATE NOCASE
);
CREATE INDEX 報價明細報表_報價單號 ON 報價明細報表 (報價單號, 序);

-- The quotation printout's rows: one per work-table row, with its header
-- and its customer's full name. The printout reads the columns by position,
-- so their order is fixed; a quotation whose header or customer is gone
-- still prints its rows.
CREATE VIEW 報價單 AS
SELECT
  r.報價單號 AS 報價單號,
  h.報價日期 AS 報價日期,
  r.序 AS 序,
  c.客戶全銜 AS 客戶名稱,
  h.聯絡電話 AS 聯絡電話,
  h.傳真電話 AS 傳真電話,
  h.聯絡人 AS 聯絡人,
  h.品名 AS 品名,
  r.項目 AS 項目,
  r.材質 AS 材質,
  r.顏色 AS 顏色,
  r.規格 AS 規格,
  r.數量 AS 數量,
  r.單位 AS 單位,
  r.單價 AS 單價,
  r.小計 AS 小計,
  h.客戶代號 AS 客戶代號,
  h.備註 AS 備註,
  h.合計 AS 合計,
  h.稅額 AS 稅額,
  h.總計 AS 總計
FROM 報價明細報表 r
LEFT JOIN 報價資料 h ON h.報價單號 = r.報價單號
LEFT JOIN 客戶資料 c ON c.客戶代號 = h.客戶代號;

-- The default remark of new quotations: one row, no key.
CREATE TABLE 備註預設值1 (
  備註 TEXT COLLATE NOCASE DEFAULT ''
);

-- Work-order main row.
CREATE TABLE 訂單資料 (
  工單單號 TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  單別 TEXT COLLATE NOCASE DEFAULT '',
  客戶代號 TEXT COLLATE NOCASE DEFAULT '',
  異動日期 TEXT COLLATE NOCASE DEFAULT '',
  產品代號 TEXT COLLATE NOCASE DEFAULT '',
  品名 TEXT COLLATE NOCASE DEFAULT '',
  交貨日期 TEXT COLLATE NOCASE DEFAULT '',
  數量 REAL DEFAULT 0,
  單位 TEXT COLLATE NOCASE DEFAULT '',
  單價 REAL DEFAULT 0,
  合計 REAL DEFAULT 0,
  印刷車數 TEXT COLLATE NOCASE DEFAULT '',
  模數 TEXT COLLATE NOCASE DEFAULT '',
  放數 TEXT COLLATE NOCASE DEFAULT '',
  新版 TEXT COLLATE NOCASE DEFAULT '',
  新刀 TEXT COLLATE NOCASE DEFAULT '',
  出庫存 TEXT COLLATE NOCASE DEFAULT '',
  顏色 TEXT COLLATE NOCASE DEFAULT '',
  顏色1 TEXT COLLATE NOCASE DEFAULT '',
  顏色2 TEXT COLLATE NOCASE DEFAULT '',
  顏色3 TEXT COLLATE NOCASE DEFAULT '',
  顏色4 TEXT COLLATE NOCASE DEFAULT '',
  顏色5 TEXT COLLATE NOCASE DEFAULT '',
  顏色6 TEXT COLLATE NOCASE DEFAULT '',
  附樣 TEXT COLLATE NOCASE DEFAULT '',
  油墨 TEXT COLLATE NOCASE DEFAULT '',
  用紙 TEXT COLLATE NOCASE DEFAULT '',
  紙寬1 TEXT COLLATE NOCASE DEFAULT '',
  紙長1 TEXT COLLATE NOCASE DEFAULT '',
  上光 TEXT COLLATE NOCASE DEFAULT '',
  紙寬2 TEXT COLLATE NOCASE DEFAULT '',
  紙長2 TEXT COLLATE NOCASE DEFAULT '',
  燙金 TEXT COLLATE NOCASE DEFAULT '',
  紙寬3 TEXT COLLATE NOCASE DEFAULT '',
  紙長3 TEXT COLLATE NOCASE DEFAULT '',
  品管人員 TEXT COLLATE NOCASE DEFAULT '',
  品管 TEXT COLLATE NOCASE DEFAULT '',
  印刷技師代號 TEXT COLLATE NOCASE DEFAULT '',
  印刷技師 TEXT COLLATE NOCASE DEFAULT '',
  刀模型狀1 INTEGER DEFAULT 0,
  刀模型狀2 INTEGER DEFAULT 0,
  刀模型狀3 INTEGER DEFAULT 0,
  刀模型狀4 INTEGER DEFAULT 0,
  刀模型狀5 INTEGER DEFAULT 0,
  刀模型狀6 INTEGER DEFAULT 0,
  刀模型狀7 INTEGER DEFAULT 0,
  直刀 TEXT COLLATE NOCASE DEFAULT '',
  虛線刀 TEXT COLLATE NOCASE DEFAULT '',
  刀模尺寸1 TEXT COLLATE NOCASE DEFAULT '',
  刀模尺寸2 TEXT COLLATE NOCASE DEFAULT '',
  刀模編號 TEXT COLLATE NOCASE DEFAULT '',
  刀模數 TEXT COLLATE NOCASE DEFAULT '',
  跳模數 TEXT COLLATE NOCASE DEFAULT '',
  刀距 TEXT COLLATE NOCASE DEFAULT '',
  上下模距 TEXT COLLATE NOCASE DEFAULT '',
  跳距 TEXT COLLATE NOCASE DEFAULT '',
  印刷度數 REAL DEFAULT 0,
  紙寬 TEXT COLLATE NOCASE DEFAULT '',
  紙長 TEXT COLLATE NOCASE DEFAULT '',
  切張交貨 TEXT COLLATE NOCASE DEFAULT '',
  沖孔折紙交貨 TEXT COLLATE NOCASE DEFAULT '',
  成捲交貨 TEXT COLLATE NOCASE DEFAULT '',
  出紙方向_上 TEXT COLLATE NOCASE DEFAULT '',
  出紙方向_下 TEXT COLLATE NOCASE DEFAULT '',
  出紙方向_左 TEXT COLLATE NOCASE DEFAULT '',
  出紙方向_右 TEXT COLLATE NOCASE DEFAULT '',
  大紙管 TEXT COLLATE NOCASE DEFAULT '',
  中紙管 TEXT COLLATE NOCASE DEFAULT '',
  小紙管 TEXT COLLATE NOCASE DEFAULT '',
  內捲 TEXT COLLATE NOCASE DEFAULT '',
  外捲 TEXT COLLATE NOCASE DEFAULT '',
  切張交貨1 TEXT COLLATE NOCASE DEFAULT '',
  沖孔折紙交貨1 TEXT COLLATE NOCASE DEFAULT '',
  沖孔折紙交貨2 TEXT COLLATE NOCASE DEFAULT '',
  成捲交貨1 TEXT COLLATE NOCASE DEFAULT '',
  機台 TEXT COLLATE NOCASE DEFAULT '',
  備註1 TEXT COLLATE NOCASE DEFAULT '',
  備註2 TEXT COLLATE NOCASE DEFAULT '',
  備註3 TEXT COLLATE NOCASE DEFAULT '',
  備註4 TEXT COLLATE NOCASE DEFAULT '',
  備註5 TEXT COLLATE NOCASE DEFAULT '',
  備註6 TEXT COLLATE NOCASE DEFAULT '',
  備註7 TEXT COLLATE NOCASE DEFAULT '',
  備註8 TEXT COLLATE NOCASE DEFAULT '',
  另計_小計合計 REAL DEFAULT 0,
  印刷尺寸 TEXT COLLATE NOCASE DEFAULT '',
  正色 TEXT COLLATE NOCASE DEFAULT '',
  反色 TEXT COLLATE NOCASE DEFAULT '',
  紙質 TEXT COLLATE NOCASE DEFAULT '',
  成品尺寸 TEXT COLLATE NOCASE DEFAULT '',
  令數1 TEXT COLLATE NOCASE DEFAULT '',
  令數2 TEXT COLLATE NOCASE DEFAULT '',
  索引號碼 TEXT COLLATE NOCASE DEFAULT '',
  加工_費用合計 REAL DEFAULT 0,
  稅額 REAL DEFAULT 0,
  總計 REAL DEFAULT 0,
  稅別 TEXT COLLATE NOCASE DEFAULT '',
  報價單號 TEXT COLLATE NOCASE DEFAULT '',
  完工日期 TEXT COLLATE NOCASE DEFAULT '',
  送清 TEXT COLLATE NOCASE DEFAULT '',
  合版數量合計 REAL DEFAULT 0,
  合版金額合計 REAL DEFAULT 0,
  合版數量轉單 TEXT COLLATE NOCASE DEFAULT '',
  已出數量 REAL DEFAULT 0
);
CREATE INDEX 訂單資料_客戶代號 ON 訂單資料 (客戶代號);
CREATE INDEX 訂單資料_產品代號 ON 訂單資料 (產品代號);
CREATE INDEX 訂單資料_刀模編號 ON 訂單資料 (刀模編號);
CREATE INDEX 訂單資料_品管人員 ON 訂單資料 (品管人員);
CREATE INDEX 訂單資料_印刷技師代號 ON 訂單資料 (印刷技師代號);
-- The work-order lists select a range of order dates.
CREATE INDEX 訂單資料_異動日期 ON 訂單資料 (異動日期);

-- Work-order details beyond the main row, one row per order.
CREATE TABLE 訂單資料1 (
  工單單號 TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  種 TEXT COLLATE NOCASE DEFAULT '',
  貼紙 TEXT COLLATE NOCASE DEFAULT '',
  用紙1 TEXT COLLATE NOCASE DEFAULT '',
  紙寬4 TEXT COLLATE NOCASE DEFAULT '',
  紙長4 TEXT COLLATE NOCASE DEFAULT '',
  開單人員 TEXT COLLATE NOCASE DEFAULT '',
  開單 TEXT COLLATE NOCASE DEFAULT '',
  刀模型狀8 INTEGER DEFAULT 0,
  單排出 TEXT COLLATE NOCASE DEFAULT '',
  雙排出 TEXT COLLATE NOCASE DEFAULT '',
  修邊 TEXT COLLATE NOCASE DEFAULT '',
  客戶單號 TEXT COLLATE NOCASE DEFAULT '',
  刀模儲位 TEXT COLLATE NOCASE DEFAULT '',
  樣品儲位 TEXT COLLATE NOCASE DEFAULT ''
);
CREATE INDEX 訂單資料1_開單人員 ON 訂單資料1 (開單人員);

-- Extra charges of a work order, one row per order; every column text.
CREATE TABLE 訂單另計 (
  工單單號 TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  其他_名稱1 TEXT COLLATE NOCASE DEFAULT '',
  其他_數量1 TEXT COLLATE NOCASE DEFAULT '',
  其他_單價1 TEXT COLLATE NOCASE DEFAULT '',
  其他_小計1 TEXT COLLATE NOCASE DEFAULT '',
  其他_名稱2 TEXT COLLATE NOCASE DEFAULT '',
  其他_數量2 TEXT COLLATE NOCASE DEFAULT '',
  其他_單價2 TEXT COLLATE NOCASE DEFAULT '',
  其他_小計2 TEXT COLLATE NOCASE DEFAULT '',
  其他_名稱3 TEXT COLLATE NOCASE DEFAULT '',
  其他_數量3 TEXT COLLATE NOCASE DEFAULT '',
  其他_單價3 TEXT COLLATE NOCASE DEFAULT '',
  其他_小計3 TEXT COLLATE NOCASE DEFAULT '',
  其他_名稱4 TEXT COLLATE NOCASE DEFAULT '',
  其他_數量4 TEXT COLLATE NOCASE DEFAULT '',
  其他_單價4 TEXT COLLATE NOCASE DEFAULT '',
  其他_小計4 TEXT COLLATE NOCASE DEFAULT '',
  其他_名稱5 TEXT COLLATE NOCASE DEFAULT '',
  其他_數量5 TEXT COLLATE NOCASE DEFAULT '',
  其他_單價5 TEXT COLLATE NOCASE DEFAULT '',
  其他_小計5 TEXT COLLATE NOCASE DEFAULT '',
  其他_名稱6 TEXT COLLATE NOCASE DEFAULT '',
  其他_數量6 TEXT COLLATE NOCASE DEFAULT '',
  其他_單價6 TEXT COLLATE NOCASE DEFAULT '',
  其他_小計6 TEXT COLLATE NOCASE DEFAULT '',
  刀費 TEXT COLLATE NOCASE DEFAULT '',
  版費 TEXT COLLATE NOCASE DEFAULT '',
  其他1 TEXT COLLATE NOCASE DEFAULT '',
  其他2 TEXT COLLATE NOCASE DEFAULT ''
);

-- Front and back colours and paper size of the outsourced print, one
-- row per order.
CREATE TABLE 訂單外發 (
  工單單號 TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  顏色7 TEXT COLLATE NOCASE DEFAULT '',
  顏色8 TEXT COLLATE NOCASE DEFAULT '',
  顏色9 TEXT COLLATE NOCASE DEFAULT '',
  顏色10 TEXT COLLATE NOCASE DEFAULT '',
  顏色11 TEXT COLLATE NOCASE DEFAULT '',
  顏色12 TEXT COLLATE NOCASE DEFAULT '',
  顏色13 TEXT COLLATE NOCASE DEFAULT '',
  顏色14 TEXT COLLATE NOCASE DEFAULT '',
  顏色15 TEXT COLLATE NOCASE DEFAULT '',
  顏色16 TEXT COLLATE NOCASE DEFAULT '',
  顏色17 TEXT COLLATE NOCASE DEFAULT '',
  顏色18 TEXT COLLATE NOCASE DEFAULT '',
  紙張尺寸 TEXT COLLATE NOCASE DEFAULT ''
);

-- Outsourcing lines. Grid and table match by column position.
CREATE TABLE 訂單加工 (
  種類 TEXT COLLATE NOCASE DEFAULT '',
  廠商代號 TEXT COLLATE NOCASE DEFAULT '',
  廠商簡稱 TEXT COLLATE NOCASE DEFAULT '',
  內容 TEXT COLLATE NOCASE DEFAULT '',
  費用 REAL DEFAULT 0,
  工單單號 TEXT COLLATE NOCASE NOT NULL,
  序 INTEGER NOT NULL,
  付款年月 TEXT COLLATE NOCASE DEFAULT '',
  已付金額 TEXT COLLATE NOCASE DEFAULT '',
  PRIMARY KEY (工單單號, 序)
);
CREATE INDEX 訂單加工_廠商代號 ON 訂單加工 (廠商代號);

-- Bought-in product lines. The first thirteen columns match the grid by
-- position; the key follows them.
CREATE TABLE 訂單採購 (
  廠商代號 TEXT COLLATE NOCASE DEFAULT '',
  廠商簡稱 TEXT COLLATE NOCASE DEFAULT '',
  產品代號 TEXT COLLATE NOCASE DEFAULT '',
  成品尺寸 TEXT COLLATE NOCASE DEFAULT '',
  產品名稱 TEXT COLLATE NOCASE DEFAULT '',
  數量 REAL DEFAULT 0,
  單位 TEXT COLLATE NOCASE DEFAULT '',
  單價 REAL DEFAULT 0,
  小計 REAL DEFAULT 0,
  備註 TEXT COLLATE NOCASE DEFAULT '',
  付款年月 TEXT COLLATE NOCASE DEFAULT '',
  已付金額 TEXT COLLATE NOCASE DEFAULT '',
  交貨日期 TEXT COLLATE NOCASE DEFAULT '',
  工單單號 TEXT COLLATE NOCASE NOT NULL,
  序 INTEGER NOT NULL,
  PRIMARY KEY (工單單號, 序)
);
CREATE INDEX 訂單採購_廠商代號 ON 訂單採購 (廠商代號);

-- Print work table of the print ticket: sixteen rows per order.
CREATE TABLE 訂單加工報表 (
  工單單號 TEXT COLLATE NOCASE NOT NULL,
  序 INTEGER NOT NULL,
  種類 TEXT COLLATE NOCASE,
  廠商代號 TEXT COLLATE NOCASE,
  廠商簡稱 TEXT COLLATE NOCASE,
  內容 TEXT COLLATE NOCASE,
  費用 REAL,
  付款年月 TEXT COLLATE NOCASE,
  PRIMARY KEY (工單單號, 序)
);

-- Print work tables of the finished-product purchase sheets (full page
-- and half sheet): one block per vendor and order, numbered within the
-- block, so a row is told by order, vendor and 序 together.
CREATE TABLE 訂單採購報表 (
  廠商代號 TEXT COLLATE NOCASE,
  廠商簡稱 TEXT COLLATE NOCASE,
  產品代號 TEXT COLLATE NOCASE,
  成品尺寸 TEXT COLLATE NOCASE,
  產品名稱 TEXT COLLATE NOCASE,
  數量 REAL,
  單位 TEXT COLLATE NOCASE,
  單價 REAL,
  小計 REAL,
  備註 TEXT COLLATE NOCASE,
  付款年月 TEXT COLLATE NOCASE,
  交貨日期 TEXT COLLATE NOCASE,
  工單單號 TEXT COLLATE NOCASE,
  序 INTEGER
);
CREATE INDEX 訂單採購報表_工單單號 ON 訂單採購報表 (工單單號, 廠商代號, 序);
CREATE TABLE 訂單採購報表2 (
  廠商代號 TEXT COLLATE NOCASE,
  廠商簡稱 TEXT COLLATE NOCASE,
  產品代號 TEXT COLLATE NOCASE,
  成品尺寸 TEXT COLLATE NOCASE,
  產品名稱 TEXT COLLATE NOCASE,
  數量 REAL,
  單位 TEXT COLLATE NOCASE,
  單價 REAL,
  小計 REAL,
  備註 TEXT COLLATE NOCASE,
  付款年月 TEXT COLLATE NOCASE,
  交貨日期 TEXT COLLATE NOCASE,
  工單單號 TEXT COLLATE NOCASE,
  序 INTEGER
);
CREATE INDEX 訂單採購報表2_工單單號 ON 訂單採購報表2 (工單單號, 廠商代號, 序);

-- Ganged items of a work order. The work ticket pads them by position,
-- so the ten columns stand in this order.
CREATE TABLE 訂單合版 (
  產品代號 TEXT COLLATE NOCASE DEFAULT '',
  品名 TEXT COLLATE NOCASE DEFAULT '',
  數量 REAL DEFAULT 0,
  單位 TEXT COLLATE NOCASE DEFAULT '',
  單價 REAL DEFAULT 0,
  小計 REAL DEFAULT 0,
  已出數量 REAL DEFAULT 0,
  送清 TEXT COLLATE NOCASE DEFAULT '',
  工單單號 TEXT COLLATE NOCASE NOT NULL,
  序 INTEGER NOT NULL,
  PRIMARY KEY (工單單號, 序)
);

-- Delivery-note header.
CREATE TABLE 送貨資料 (
  送貨單號 TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  送貨日期 TEXT COLLATE NOCASE DEFAULT '',
  客戶代號 TEXT COLLATE NOCASE DEFAULT '',
  統一編號 TEXT COLLATE NOCASE DEFAULT '',
  發票號碼 TEXT COLLATE NOCASE DEFAULT '',
  送貨地址 TEXT COLLATE NOCASE DEFAULT '',
  聯絡電話 TEXT COLLATE NOCASE DEFAULT '',
  請款年月 TEXT COLLATE NOCASE DEFAULT '',
  備註1 TEXT COLLATE NOCASE DEFAULT '',
  備註2 TEXT COLLATE NOCASE DEFAULT '',
  備註3 TEXT COLLATE NOCASE DEFAULT '',
  備註4 TEXT COLLATE NOCASE DEFAULT '',
  合計 REAL DEFAULT 0,
  稅額 REAL DEFAULT 0,
  總計 REAL DEFAULT 0,
  業務員代號 TEXT COLLATE NOCASE DEFAULT '',
  業務員名稱 TEXT COLLATE NOCASE DEFAULT '',
  司機 TEXT COLLATE NOCASE DEFAULT '',
  已收金額 REAL DEFAULT 0
);
CREATE INDEX 送貨資料_客戶代號 ON 送貨資料 (客戶代號);
CREATE INDEX 送貨資料_業務員代號 ON 送貨資料 (業務員代號);

-- Delivery lines. The first fourteen columns match the line sheet by
-- position; the key follows them.
CREATE TABLE 送貨明細資料 (
  工單單號 TEXT COLLATE NOCASE DEFAULT '',
  印件代號 TEXT COLLATE NOCASE DEFAULT '',
  印件名稱 TEXT COLLATE NOCASE DEFAULT '',
  數量 REAL DEFAULT 0,
  單位 TEXT COLLATE NOCASE DEFAULT '',
  備品 REAL DEFAULT 0,
  單價 REAL DEFAULT 0,
  小計 REAL DEFAULT 0,
  送清 TEXT COLLATE NOCASE DEFAULT '',
  備註 TEXT COLLATE NOCASE DEFAULT '',
  原資料 TEXT COLLATE NOCASE DEFAULT '',
  原數量 REAL DEFAULT 0,
  原備品 REAL DEFAULT 0,
  出庫單號 TEXT COLLATE NOCASE DEFAULT '',
  送貨單號 TEXT COLLATE NOCASE NOT NULL,
  序 INTEGER NOT NULL,
  PRIMARY KEY (送貨單號, 序)
);
CREATE INDEX 送貨明細資料_工單單號 ON 送貨明細資料 (工單單號);
CREATE INDEX 送貨明細資料_印件代號 ON 送貨明細資料 (印件代號);

-- Print work table of the delivery note: line values as text, each note
-- padded with blank rows.
CREATE TABLE 送貨資料報表 (
  送貨單號 TEXT COLLATE NOCASE NOT NULL,
  序 INTEGER NOT NULL,
  工單單號 TEXT COLLATE NOCASE,
  印件代號 TEXT COLLATE NOCASE,
  印件名稱 TEXT COLLATE NOCASE,
  數量 TEXT COLLATE NOCASE,
  單位 TEXT COLLATE NOCASE,
  備品 TEXT COLLATE NOCASE,
  單價 TEXT COLLATE NOCASE,
  小計 TEXT COLLATE NOCASE,
  送清 TEXT COLLATE NOCASE,
  備註 TEXT COLLATE NOCASE,
  PRIMARY KEY (送貨單號, 序)
);
CREATE INDEX 送貨資料報表_印件代號 ON 送貨資料報表 (印件代號);

-- The four default remark lines of delivery notes: one row, no key.
CREATE TABLE 送貨備註預設 (
  備註1 TEXT COLLATE NOCASE DEFAULT '',
  備註2 TEXT COLLATE NOCASE DEFAULT '',
  備註3 TEXT COLLATE NOCASE DEFAULT '',
  備註4 TEXT COLLATE NOCASE DEFAULT ''
);

-- The printer paper code of half-sheet printouts: at most one row.
CREATE TABLE 邊界設定 (
  半張紙 TEXT COLLATE NOCASE DEFAULT ''
);

-- Bulk-mail lists of customers and of vendors, refilled by every output.
CREATE TABLE 大宗郵件 (
  客戶代號 TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  聯絡人 TEXT COLLATE NOCASE DEFAULT ''
);
CREATE TABLE 大宗郵件1 (
  廠商代號 TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  聯絡人 TEXT COLLATE NOCASE DEFAULT ''
);

-- One row per work order with its customer's short name, for the work-order
-- lists and the undelivered lists. 成品尺寸 is the die size "w*h", a lone
-- "*" when the order has none.
CREATE VIEW 訂單明細表 AS
SELECT 訂單資料.工單單號 AS 工單單號,
       訂單資料.異動日期 AS 異動日期,
       訂單資料.客戶代號 AS 客戶代號,
       ifnull(客戶資料.客戶簡稱, '') AS 客戶簡稱,
       訂單資料.品名 AS 品名,
       訂單資料.數量 AS 訂購數量,
       訂單資料.數量 AS 數量,
       訂單資料.產品代號 AS 產品代號,
       訂單資料.單別 AS 單別,
       trim(ifnull(訂單資料.刀模尺寸1, '')) || '*' || trim(ifnull(訂單資料.刀模尺寸2, '')) AS 成品尺寸,
       訂單資料.交貨日期 AS 交貨日期,
       訂單資料.送清 AS 送清
FROM 訂單資料 LEFT JOIN 客戶資料 ON 客戶資料.客戶代號 = 訂單資料.客戶代號;

-- The extra charges of the work orders, one row per named entry, 序 the
-- entry's number within its order. Each order row is read once and turned
-- into its six entries, so a customer's charges cost one look-up per order.
CREATE VIEW 訂單另計1 AS
SELECT 訂單另計.工單單號 AS 工單單號,
       CASE n.序 WHEN 1 THEN 其他_名稱1 WHEN 2 THEN 其他_名稱2 WHEN 3 THEN 其他_名稱3 WHEN 4 THEN 其他_名稱4 WHEN 5 THEN 其他_名稱5 ELSE 其他_名稱6 END AS 內容,
       CASE n.序 WHEN 1 THEN 其他_數量1 WHEN 2 THEN 其他_數量2 WHEN 3 THEN 其他_數量3 WHEN 4 THEN 其他_數量4 WHEN 5 THEN 其他_數量5 ELSE 其他_數量6 END AS 數量,
       CASE n.序 WHEN 1 THEN 其他_單價1 WHEN 2 THEN 其他_單價2 WHEN 3 THEN 其他_單價3 WHEN 4 THEN 其他_單價4 WHEN 5 THEN 其他_單價5 ELSE 其他_單價6 END AS 單價,
       CASE n.序 WHEN 1 THEN 其他_小計1 WHEN 2 THEN 其他_小計2 WHEN 3 THEN 其他_小計3 WHEN 4 THEN 其他_小計4 WHEN 5 THEN 其他_小計5 ELSE 其他_小計6 END AS 金額,
       n.序 AS 序,
       訂單資料.客戶代號 AS 客戶代號
FROM 訂單資料 JOIN 訂單另計 ON 訂單另計.工單單號 = 訂單資料.工單單號
  CROSS JOIN (SELECT 1 AS 序 UNION ALL SELECT 2 UNION ALL SELECT 3
              UNION ALL SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6) AS n
WHERE trim(ifnull(CASE n.序 WHEN 1 THEN 其他_名稱1 WHEN 2 THEN 其他_名稱2 WHEN 3 THEN 其他_名稱3 WHEN 4 THEN 其他_名稱4 WHEN 5 THEN 其他_名稱5 ELSE 其他_名稱6 END, '')) <> '';

-- Work orders with the finished-goods receipt (issue) that names them; the
-- receipt (issue) number is Null while none does.
CREATE VIEW 篩選未入庫的工單單號 AS
SELECT 訂單資料.工單單號 AS 工單單號, 訂單資料.異動日期 AS 開單日, 訂單資料.產品代號 AS 產品代號,
       訂單資料.品名 AS 品名, 訂單資料.數量 AS 數量, 訂單資料.客戶代號 AS 客戶代號,
       ifnull(客戶資料.客戶簡稱, '') AS 客戶簡稱, 產品入庫資料.入庫單號 AS 已入庫單號
FROM 訂單資料
  LEFT JOIN 客戶資料 ON 客戶資料.客戶代號 = 訂單資料.客戶代號
  LEFT JOIN 產品入庫資料 ON 產品入庫資料.工單單號 = 訂單資料.工單單號;

CREATE VIEW 篩選未出庫的工單單號 AS
SELECT 訂單資料.工單單號 AS 工單單號, 訂單資料.異動日期 AS 開單日, 訂單資料.產品代號 AS 產品代號,
       訂單資料.品名 AS 品名, 訂單資料.數量 AS 數量, 訂單資料.客戶代號 AS 客戶代號,
       ifnull(客戶資料.客戶簡稱, '') AS 客戶簡稱, 產品出庫資料.出庫單號 AS 已出庫單號
FROM 訂單資料
  LEFT JOIN 客戶資料 ON 客戶資料.客戶代號 = 訂單資料.客戶代號
  LEFT JOIN 產品出庫資料 ON 產品出庫資料.工單單號 = 訂單資料.工單單號;
