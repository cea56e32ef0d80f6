-- Quotations, work orders, ganging and delivery.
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
-- A customer's orders newest first (the order and extra-charge pickers) come
-- straight from the index, with no sort before the first screen.
CREATE INDEX 訂單資料_客戶代號 ON 訂單資料 (客戶代號, 工單單號);
-- The query list's searches by name, product, size or storage place and the
-- work-order lists run within a range of order dates: the index finds the
-- range's orders instead of every order (the list by number alone still
-- walks the numbers).
CREATE INDEX 訂單資料_異動日期 ON 訂單資料 (異動日期);
CREATE INDEX 訂單資料_產品代號 ON 訂單資料 (產品代號);
CREATE INDEX 訂單資料_刀模編號 ON 訂單資料 (刀模編號);
-- An employee's code is indexed with the name kept beside it: a change of
-- employee finds the copies that differ from the index alone.
CREATE INDEX 訂單資料_品管人員 ON 訂單資料 (品管人員, 品管);
CREATE INDEX 訂單資料_印刷技師代號 ON 訂單資料 (印刷技師代號, 印刷技師);
-- The undelivered list: few orders are still open.
CREATE INDEX 訂單資料_送清 ON 訂單資料 (送清);
-- A customer's open orders newest first (the delivery's order picker), from
-- the few open ones alone: walking all of the customer's orders, or every
-- order newest first, to skip the delivered reads thousands. A statement
-- meets it only by stating this condition word for word.
CREATE INDEX 訂單資料_未送清 ON 訂單資料 (客戶代號, 工單單號)
  WHERE 送清 = 'N' OR 送清 = '' OR 送清 IS NULL;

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
CREATE INDEX 訂單資料1_開單人員 ON 訂單資料1 (開單人員, 開單);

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
-- A customer's notes; with the amounts beside the code, the write-off's
-- customer picker tells whether a customer has an open note from the
-- index alone, not from every note of the customer read in turn.
CREATE INDEX 送貨資料_客戶未收 ON 送貨資料 (客戶代號, 總計, 已收金額);
CREATE INDEX 送貨資料_業務員代號 ON 送貨資料 (業務員代號, 業務員名稱, 司機);
-- The daily delivery list reads a range of dates; the delivery query picks
-- its notes by date, customer and billing month from the index alone.
CREATE INDEX 送貨資料_送貨日期 ON 送貨資料 (送貨日期, 客戶代號, 請款年月, 送貨單號);
-- The billing statements, the monthly billing summary and the receivable
-- lists read notes by billing month; the month compares byte for byte in
-- their views (see the open items in accounts/schema.sql), so a range
-- reaches this index through a grouping view too.
CREATE INDEX 送貨資料_請款年月 ON 送貨資料 (請款年月 COLLATE BINARY);
-- A billing month of every customer (the query list's 請款年月 search, a
-- LIKE that needs the column's own collation) is picked from its own
-- notes, not from every note's date.
CREATE INDEX 送貨資料_請款年月_客戶代號 ON 送貨資料 (請款年月, 客戶代號);

-- Delivery lines. The first fourteen columns match the line sheet by
-- position; the key follows them. A line that bills one of a work order's
-- extra charges names it (另計工單單號 and the charge's 序 in 訂單另計1), so
-- that each charge is billed on one note only; other lines hold '' and 0. A
-- Null: not looked at yet (a line stored before charges were named, or
-- written without them).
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
  另計工單單號 TEXT COLLATE NOCASE,
  另計序 INTEGER,
  PRIMARY KEY (送貨單號, 序)
);
CREATE INDEX 送貨明細資料_工單單號 ON 送貨明細資料 (工單單號);
CREATE INDEX 送貨明細資料_另計 ON 送貨明細資料 (另計工單單號, 另計序);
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

-- The delivery-note printout's rows: the print work table with its note's
-- header, customer and work order. The printout reads the columns by
-- position; padding rows have no work order, hence the outer joins.
CREATE VIEW 送貨單 AS
SELECT
  h.送貨單號 AS 送貨單號,
  h.送貨日期 AS 送貨日期,
  h.客戶代號 AS 客戶代號,
  c.客戶全銜 AS 客戶全銜,
  h.發票號碼 AS 發票號碼,
  h.統一編號 AS 統一編號,
  h.聯絡電話 AS 聯絡電話,
  h.業務員名稱 AS 業務員名稱,
  h.送貨地址 AS 送貨地址,
  c.聯絡人 AS 聯絡人,
  r.工單單號 AS 工單單號,
  r.印件代號 AS 印件代號,
  r.印件名稱 AS 印件名稱,
  r.數量 AS 數量,
  r.單位 AS 單位,
  r.備品 AS 備品,
  r.單價 AS 單價,
  r.小計 AS 小計,
  r.備註 AS 備註,
  r.序 AS 序,
  r.送清 AS 送清,
  h.請款年月 AS 請款年月,
  h.業務員代號 AS 業務員代號,
  h.司機 AS 司機,
  h.合計 AS 合計,
  h.稅額 AS 稅額,
  h.總計 AS 總計,
  coalesce(o.刀模尺寸1, '') || '*' || coalesce(o.刀模尺寸2, '') AS 成品尺寸,
  d.貼紙 AS 貼紙
FROM 送貨資料報表 r
JOIN 送貨資料 h ON h.送貨單號 = r.送貨單號
LEFT JOIN 客戶資料 c ON c.客戶代號 = h.客戶代號
LEFT JOIN 訂單資料 o ON o.工單單號 = r.工單單號 AND r.工單單號 <> ''
LEFT JOIN 訂單資料1 d ON d.工單單號 = r.工單單號 AND r.工單單號 <> '';

-- The printer paper code of half-sheet printouts: at most one row.
CREATE TABLE 邊界設定 (
  半張紙 TEXT COLLATE NOCASE DEFAULT ''
);

-- The work tickets' rows: one per work order, with its customer's short
-- name, its side rows, the company name, the count of its ganged items and
-- the quantity delivered so far. The tickets bind the columns by name; the
-- order below is the written one.
CREATE VIEW 工作傳票查詢 AS
SELECT
  o.工單單號 AS 工單單號,
  o.客戶代號 AS 客戶代號,
  c.客戶簡稱 AS 客戶簡稱,
  o.異動日期 AS 異動日期,
  o.交貨日期 AS 交貨日期,
  o.產品代號 AS 產品代號,
  o.品名 AS 品名,
  o.單位 AS 單位,
  o.數量 AS 數量,
  o.印刷車數 AS 印刷車數,
  o.放數 AS 放數,
  o.模數 AS 模數,
  o.備註1 AS 備註1,
  o.備註2 AS 備註2,
  o.備註3 AS 備註3,
  o.備註4 AS 備註4,
  o.備註5 AS 備註5,
  o.備註6 AS 備註6,
  o.備註7 AS 備註7,
  o.備註8 AS 備註8,
  (SELECT 公司名稱 FROM 公司基本資料 ORDER BY rowid LIMIT 1) AS 公司名稱,
  o.新版 AS 新版,
  o.新刀 AS 新刀,
  o.附樣 AS 附樣,
  o.油墨 AS 油墨,
  o.刀模型狀1 AS 刀模型狀1,
  o.刀模型狀2 AS 刀模型狀2,
  o.刀模型狀3 AS 刀模型狀3,
  o.刀模型狀4 AS 刀模型狀4,
  o.刀模型狀5 AS 刀模型狀5,
  o.刀模型狀6 AS 刀模型狀6,
  o.刀模型狀7 AS 刀模型狀7,
  o.切張交貨 AS 切張交貨,
  o.沖孔折紙交貨 AS 沖孔折紙交貨,
  o.成捲交貨 AS 成捲交貨,
  o.大紙管 AS 大紙管,
  o.中紙管 AS 中紙管,
  o.小紙管 AS 小紙管,
  o.內捲 AS 內捲,
  o.外捲 AS 外捲,
  o.出紙方向_上 AS 出紙方向_上,
  o.出紙方向_下 AS 出紙方向_下,
  o.出紙方向_左 AS 出紙方向_左,
  o.出紙方向_右 AS 出紙方向_右,
  o.顏色 AS 顏色,
  o.顏色1 AS 顏色1,
  o.顏色2 AS 顏色2,
  o.顏色3 AS 顏色3,
  o.顏色4 AS 顏色4,
  o.顏色5 AS 顏色5,
  o.顏色6 AS 顏色6,
  o.用紙 AS 用紙,
  o.上光 AS 上光,
  o.燙金 AS 燙金,
  o.刀模編號 AS 刀模編號,
  o.機台 AS 機台,
  o.紙寬1 AS 紙寬1,
  o.紙寬2 AS 紙寬2,
  o.紙寬3 AS 紙寬3,
  o.紙長1 AS 紙長1,
  o.紙長2 AS 紙長2,
  o.紙長3 AS 紙長3,
  o.印刷度數 AS 印刷度數,
  o.刀模尺寸1 AS 刀模尺寸1,
  o.刀模尺寸2 AS 刀模尺寸2,
  o.刀距 AS 刀距,
  o.跳距 AS 跳距,
  o.直刀 AS 直刀,
  o.虛線刀 AS 虛線刀,
  o.切張交貨1 AS 切張交貨1,
  o.沖孔折紙交貨1 AS 沖孔折紙交貨1,
  o.沖孔折紙交貨2 AS 沖孔折紙交貨2,
  o.成捲交貨1 AS 成捲交貨1,
  o.品管 AS 品管,
  o.印刷技師 AS 印刷技師,
  d.種 AS 種,
  d.貼紙 AS 貼紙,
  d.刀模型狀8 AS 刀模型狀8,
  d.單排出 AS 單排出,
  d.雙排出 AS 雙排出,
  d.修邊 AS 修邊,
  d.用紙1 AS 用紙1,
  d.紙寬4 AS 紙寬4,
  d.紙長4 AS 紙長4,
  d.開單 AS 開單,
  (SELECT count(*) FROM 訂單合版 g WHERE g.工單單號 = o.工單單號) AS 筆數,
  o.單價 AS 單價,
  o.合計 AS 合計,
  o.加工_費用合計 AS 加工_費用合計,
  o.印刷尺寸 AS 印刷尺寸,
  o.正色 AS 正色,
  o.反色 AS 反色,
  o.紙質 AS 紙質,
  o.成品尺寸 AS 成品尺寸,
  o.令數1 AS 令數1,
  o.令數2 AS 令數2,
  x.顏色7 AS 顏色7,
  x.顏色8 AS 顏色8,
  x.顏色9 AS 顏色9,
  x.顏色10 AS 顏色10,
  x.顏色11 AS 顏色11,
  x.顏色12 AS 顏色12,
  x.顏色13 AS 顏色13,
  x.顏色14 AS 顏色14,
  x.顏色15 AS 顏色15,
  x.顏色16 AS 顏色16,
  x.顏色17 AS 顏色17,
  x.顏色18 AS 顏色18,
  x.紙張尺寸 AS 紙張尺寸,
  (SELECT coalesce(sum(s.數量), 0) FROM 送貨明細資料 s WHERE s.工單單號 = o.工單單號) AS 送貨數量
FROM 訂單資料 o
LEFT JOIN 客戶資料 c ON c.客戶代號 = o.客戶代號
LEFT JOIN 訂單資料1 d ON d.工單單號 = o.工單單號
LEFT JOIN 訂單外發 x ON x.工單單號 = o.工單單號;

-- The finished-product purchase sheets of work orders, read by position:
-- one sheet per order and vendor (採購單號 is the order's number, "-" and
-- the vendor code), the order date as the purchase date, the vendor's
-- particulars, the order's eight remarks and, as trade conditions, the
-- eight default purchase remarks. Filler rows print as blanks and zeros.
CREATE VIEW 產品採購單 AS
SELECT
  r.工單單號 || '-' || coalesce(r.廠商代號, '') AS 採購單號,
  coalesce(o.異動日期, '') AS 採購日期,
  coalesce(r.交貨日期, '') AS 交貨日期,
  coalesce(r.廠商代號, '') AS 廠商代號,
  coalesce(v.廠商全銜, '') AS 廠商全銜,
  coalesce(v.聯絡人, '') AS 聯絡人,
  coalesce(v.傳真號碼, '') AS 傳真號碼,
  coalesce(v.電話1, '') AS 聯絡電話,
  r.序 AS 序,
  r.工單單號 AS 工單單號,
  coalesce(r.成品尺寸, '') AS 成品尺寸,
  coalesce(r.數量, 0) AS 數量,
  coalesce(r.單位, '') AS 單位,
  coalesce(r.單價, 0) AS 單價,
  coalesce(r.小計, 0) AS 小計,
  r.備註 AS 備註,
  r.產品代號 AS 產品代號,
  r.廠商簡稱 AS 廠商簡稱,
  t.備註1 AS 交易條件1,
  t.備註2 AS 交易條件2,
  t.備註3 AS 交易條件3,
  t.備註4 AS 交易條件4,
  t.備註5 AS 交易條件5,
  t.備註6 AS 交易條件6,
  t.備註7 AS 交易條件7,
  t.備註8 AS 交易條件8,
  r.產品名稱 AS 產品名稱,
  r.工單單號 || '-' || coalesce(r.廠商代號, '') AS 單號,
  o.備註1 AS 備註1,
  o.備註2 AS 備註2,
  o.備註3 AS 備註3,
  o.備註4 AS 備註4,
  o.備註5 AS 備註5,
  o.備註6 AS 備註6,
  o.備註7 AS 備註7,
  o.備註8 AS 備註8
FROM 訂單採購報表 r
LEFT JOIN 訂單資料 o ON o.工單單號 = r.工單單號
LEFT JOIN 廠商資料 v ON v.廠商代號 = r.廠商代號
LEFT JOIN (SELECT * FROM 採購備註預設 ORDER BY rowid LIMIT 1) t ON 1 = 1;

-- The half-sheet layout's rows: numbers as the sheet prints them (the
-- quantity plain, the unit price with three decimals), blank on filler rows.
CREATE VIEW 產品採購單2 AS
SELECT
  r.工單單號 || '-' || coalesce(r.廠商代號, '') AS 採購單號,
  coalesce(r.交貨日期, '') AS 交貨日期,
  r.工單單號 AS 工單單號,
  coalesce(r.廠商代號, '') AS 廠商代號,
  coalesce(v.廠商全銜, '') AS 廠商全銜,
  coalesce(v.電話1, '') AS 聯絡電話,
  coalesce(v.傳真號碼, '') AS 傳真號碼,
  coalesce(r.產品代號, '') AS 產品代號,
  r.成品尺寸 AS 成品尺寸,
  CASE WHEN r.數量 IS NULL THEN '0'
       WHEN r.數量 = trunc(r.數量) THEN CAST(CAST(trunc(r.數量) AS BIGINT) AS TEXT)
       ELSE CAST(CAST(r.數量 AS DOUBLE PRECISION) AS TEXT) END AS 數量,
  coalesce(r.單位, '') AS 單位,
  printf('%.3f', coalesce(r.單價, 0)) AS 單價,
  CASE WHEN r.小計 IS NULL THEN ''
       WHEN r.小計 = trunc(r.小計) THEN CAST(CAST(trunc(r.小計) AS BIGINT) AS TEXT)
       ELSE CAST(CAST(r.小計 AS DOUBLE PRECISION) AS TEXT) END AS 小計,
  r.備註 AS 備註,
  r.序 AS 序,
  r.產品名稱 AS 產品名稱,
  r.工單單號 || '-' || coalesce(r.廠商代號, '') AS 單號,
  coalesce(o.異動日期, '') AS 採購日期
FROM 訂單採購報表2 r
LEFT JOIN 訂單資料 o ON o.工單單號 = r.工單單號
LEFT JOIN 廠商資料 v ON v.廠商代號 = r.廠商代號;
-- One row per work order with its customer's short name, for the work-order
-- lists and the undelivered lists. 成品尺寸 is the die size "w*h", a lone
-- "*" when the order has none.
CREATE VIEW 訂單明細表 AS
SELECT 訂單資料.工單單號 AS 工單單號,
       訂單資料.異動日期 AS 異動日期,
       訂單資料.客戶代號 AS 客戶代號,
       coalesce(客戶資料.客戶簡稱, '') AS 客戶簡稱,
       訂單資料.品名 AS 品名,
       訂單資料.數量 AS 訂購數量,
       訂單資料.數量 AS 數量,
       訂單資料.產品代號 AS 產品代號,
       訂單資料.單別 AS 單別,
       trim(coalesce(訂單資料.刀模尺寸1, '')) || '*' || trim(coalesce(訂單資料.刀模尺寸2, '')) AS 成品尺寸,
       訂單資料.交貨日期 AS 交貨日期,
       訂單資料.送清 AS 送清
FROM 訂單資料 LEFT JOIN 客戶資料 ON 客戶資料.客戶代號 = 訂單資料.客戶代號;

-- One row per delivery line with its note's date and customer, the
-- customer's short name and the die size of the line's work order ("*" when
-- the line has none); a line whose customer or order is gone still shows.
CREATE VIEW 每日送貨明細表 AS
SELECT 送貨資料.送貨日期 AS 送貨日期,
       送貨明細資料.送貨單號 AS 送貨單號,
       送貨明細資料.序 AS 序,
       送貨資料.客戶代號 AS 客戶代號,
       coalesce(客戶資料.客戶簡稱, '') AS 客戶簡稱,
       送貨明細資料.工單單號 AS 工單單號,
       trim(coalesce(訂單資料.刀模尺寸1, '')) || '*' || trim(coalesce(訂單資料.刀模尺寸2, '')) AS 成品尺寸,
       送貨明細資料.印件名稱 AS 印件名稱,
       送貨明細資料.數量 AS 數量,
       送貨明細資料.單位 AS 單位,
       送貨明細資料.備品 AS 備品,
       送貨明細資料.單價 AS 單價,
       送貨明細資料.小計 AS 小計
FROM 送貨明細資料
  JOIN 送貨資料 ON 送貨資料.送貨單號 = 送貨明細資料.送貨單號
  LEFT JOIN 客戶資料 ON 客戶資料.客戶代號 = 送貨資料.客戶代號
  LEFT JOIN 訂單資料 ON 訂單資料.工單單號 = 送貨明細資料.工單單號;

-- The extra charges of the work orders, one row per charge in the order
-- the order's tab shows them: its six entries (序 1-6), then the die
-- charge, the plate charge and the further charge (序 7-9), each of these
-- one unit of its amount. An entry counts when it has a name or an amount;
-- the last three only with an amount (an amount that reads as 0 is none),
-- so every amount the order's total counts is billed. Each order row is
-- read once and turned into its charges, so a customer's charges cost one
-- look-up per order; the number is the order's, so a customer's charges
-- come in the order index's order.
CREATE VIEW 訂單另計1 AS
SELECT 訂單資料.工單單號 AS 工單單號,
       CASE n.序 WHEN 1 THEN 其他_名稱1 WHEN 2 THEN 其他_名稱2 WHEN 3 THEN 其他_名稱3 WHEN 4 THEN 其他_名稱4 WHEN 5 THEN 其他_名稱5 WHEN 6 THEN 其他_名稱6 WHEN 7 THEN '刀費' WHEN 8 THEN '版費' ELSE 其他1 END AS 內容,
       CASE n.序 WHEN 1 THEN 其他_數量1 WHEN 2 THEN 其他_數量2 WHEN 3 THEN 其他_數量3 WHEN 4 THEN 其他_數量4 WHEN 5 THEN 其他_數量5 WHEN 6 THEN 其他_數量6 ELSE '1' END AS 數量,
       CASE n.序 WHEN 1 THEN 其他_單價1 WHEN 2 THEN 其他_單價2 WHEN 3 THEN 其他_單價3 WHEN 4 THEN 其他_單價4 WHEN 5 THEN 其他_單價5 WHEN 6 THEN 其他_單價6 WHEN 7 THEN 刀費 WHEN 8 THEN 版費 ELSE 其他2 END AS 單價,
       CASE n.序 WHEN 1 THEN 其他_小計1 WHEN 2 THEN 其他_小計2 WHEN 3 THEN 其他_小計3 WHEN 4 THEN 其他_小計4 WHEN 5 THEN 其他_小計5 WHEN 6 THEN 其他_小計6 WHEN 7 THEN 刀費 WHEN 8 THEN 版費 ELSE 其他2 END AS 金額,
       n.序 AS 序,
       訂單資料.客戶代號 AS 客戶代號
FROM 訂單資料 JOIN 訂單另計 ON 訂單另計.工單單號 = 訂單資料.工單單號
  CROSS JOIN (SELECT 1 AS 序 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5
              UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9) AS n
WHERE cast(CASE n.序 WHEN 1 THEN 其他_小計1 WHEN 2 THEN 其他_小計2 WHEN 3 THEN 其他_小計3 WHEN 4 THEN 其他_小計4 WHEN 5 THEN 其他_小計5 WHEN 6 THEN 其他_小計6 WHEN 7 THEN 刀費 WHEN 8 THEN 版費 ELSE 其他2 END AS REAL) <> 0
   OR (n.序 <= 6 AND trim(coalesce(CASE n.序 WHEN 1 THEN 其他_名稱1 WHEN 2 THEN 其他_名稱2 WHEN 3 THEN 其他_名稱3 WHEN 4 THEN 其他_名稱4 WHEN 5 THEN 其他_名稱5 WHEN 6 THEN 其他_名稱6 END, '')) <> '');

-- Delivery lines stored before they named the charge they bill: a line with
-- neither an order nor a product bills the charge of that name of an order
-- another line of its note delivers (the n-th such line of a name the n-th
-- such charge, the note's orders as they come on it). A charge found on
-- several notes is the earliest note's, so a later note's copy can be
-- taken off and the stored notes are saved again as they are; any other
-- line names none.
UPDATE 送貨明細資料 SET 另計工單單號 = m.工單單號, 另計序 = m.另計序
FROM (SELECT c.送貨單號, c.序, c.工單單號, c.另計序,
             row_number() OVER (PARTITION BY c.工單單號, c.另計序 ORDER BY c.送貨單號) AS 第幾
        FROM (SELECT l.送貨單號, l.序, v.工單單號, v.另計序
                FROM (SELECT 送貨單號, 序, trim(coalesce(印件名稱, '')) AS 名稱,
                             row_number() OVER (PARTITION BY 送貨單號, trim(coalesce(印件名稱, '')) ORDER BY 序) AS 第幾
                        FROM 送貨明細資料
                       WHERE 另計工單單號 IS NULL AND trim(coalesce(工單單號, '')) = ''
                         AND trim(coalesce(印件代號, '')) = '') l
                JOIN (SELECT o.送貨單號, c1.工單單號, c1.序 AS 另計序, trim(coalesce(c1.內容, '')) AS 名稱,
                             row_number() OVER (PARTITION BY o.送貨單號, trim(coalesce(c1.內容, ''))
                                                ORDER BY o.首序, c1.序) AS 第幾
                        FROM (SELECT 送貨單號, 工單單號, min(序) AS 首序 FROM 送貨明細資料
                               WHERE 另計工單單號 IS NULL AND trim(coalesce(工單單號, '')) <> ''
                               GROUP BY 送貨單號, 工單單號) o
                        JOIN 訂單另計1 c1 ON c1.工單單號 = o.工單單號) v
                  ON v.送貨單號 = l.送貨單號 AND v.名稱 = l.名稱 AND v.第幾 = l.第幾
               WHERE NOT EXISTS (SELECT 1 FROM 送貨明細資料 x
                                  WHERE x.另計工單單號 = v.工單單號 AND x.另計序 = v.另計序)) c) m
WHERE m.第幾 = 1 AND m.送貨單號 = 送貨明細資料.送貨單號 AND m.序 = 送貨明細資料.序
  AND 送貨明細資料.另計工單單號 IS NULL;
UPDATE 送貨明細資料 SET 另計工單單號 = '', 另計序 = 0 WHERE 另計工單單號 IS NULL;

-- Work orders with the finished-goods receipt (issue) that names them; the
-- receipt (issue) number is Null while none does.
CREATE VIEW 篩選未入庫的工單單號 AS
SELECT 訂單資料.工單單號 AS 工單單號, 訂單資料.異動日期 AS 開單日, 訂單資料.產品代號 AS 產品代號,
       訂單資料.品名 AS 品名, 訂單資料.數量 AS 數量, 訂單資料.客戶代號 AS 客戶代號,
       coalesce(客戶資料.客戶簡稱, '') AS 客戶簡稱, 產品入庫資料.入庫單號 AS 已入庫單號
FROM 訂單資料
  LEFT JOIN 客戶資料 ON 客戶資料.客戶代號 = 訂單資料.客戶代號
  LEFT JOIN 產品入庫資料 ON 產品入庫資料.工單單號 = 訂單資料.工單單號;

CREATE VIEW 篩選未出庫的工單單號 AS
SELECT 訂單資料.工單單號 AS 工單單號, 訂單資料.異動日期 AS 開單日, 訂單資料.產品代號 AS 產品代號,
       訂單資料.品名 AS 品名, 訂單資料.數量 AS 數量, 訂單資料.客戶代號 AS 客戶代號,
       coalesce(客戶資料.客戶簡稱, '') AS 客戶簡稱, 產品出庫資料.出庫單號 AS 已出庫單號
FROM 訂單資料
  LEFT JOIN 客戶資料 ON 客戶資料.客戶代號 = 訂單資料.客戶代號
  LEFT JOIN 產品出庫資料 ON 產品出庫資料.工單單號 = 訂單資料.工單單號;
