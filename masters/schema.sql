-- Master tables. Column conventions: see admin/schema.sql. The customer,
-- vendor and employee tables are exported to text in column order, and the
-- phrase table is read by position, so their column order is fixed.

-- Customers.
CREATE TABLE 客戶資料 (
  客戶代號   TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  客戶簡稱   TEXT COLLATE NOCASE DEFAULT '',
  客戶全銜   TEXT COLLATE NOCASE DEFAULT '',
  建檔日期   TEXT COLLATE NOCASE DEFAULT '',
  收款方式   TEXT COLLATE NOCASE DEFAULT '',
  負責人     TEXT COLLATE NOCASE DEFAULT '',
  聯絡人     TEXT COLLATE NOCASE DEFAULT '',
  發票稅率   REAL DEFAULT 0,
  電話1      TEXT COLLATE NOCASE DEFAULT '',
  電話2      TEXT COLLATE NOCASE DEFAULT '',
  結帳日     TEXT COLLATE NOCASE DEFAULT '',
  行動電話   TEXT COLLATE NOCASE DEFAULT '',
  傳真號碼   TEXT COLLATE NOCASE DEFAULT '',
  統一編號   TEXT COLLATE NOCASE DEFAULT '',
  通訊地址   TEXT COLLATE NOCASE DEFAULT '',
  送貨地址1  TEXT COLLATE NOCASE DEFAULT '',
  送貨地址2  TEXT COLLATE NOCASE DEFAULT '',
  送貨地址3  TEXT COLLATE NOCASE DEFAULT '',
  "EMAIL"    TEXT COLLATE NOCASE DEFAULT '',
  備註       TEXT COLLATE NOCASE DEFAULT '',
  業務員代號 TEXT COLLATE NOCASE DEFAULT '',
  業務員名稱 TEXT COLLATE NOCASE DEFAULT ''
);
-- An employee's code is indexed with the name kept beside it: a change of
-- employee finds the copies that differ from the index alone.
CREATE INDEX 客戶資料_業務員代號 ON 客戶資料 (業務員代號, 業務員名稱);
-- A customer looked up by its code or its short name finds either by an index.
CREATE INDEX 客戶資料_客戶簡稱 ON 客戶資料 (客戶簡稱);

-- Vendors.
CREATE TABLE 廠商資料 (
  廠商代號   TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  廠商簡稱   TEXT COLLATE NOCASE DEFAULT '',
  廠商全銜   TEXT COLLATE NOCASE DEFAULT '',
  建檔日期   TEXT COLLATE NOCASE DEFAULT '',
  付款方式   TEXT COLLATE NOCASE DEFAULT '',
  負責人     TEXT COLLATE NOCASE DEFAULT '',
  聯絡人     TEXT COLLATE NOCASE DEFAULT '',
  發票稅率   REAL DEFAULT 0,
  電話1      TEXT COLLATE NOCASE DEFAULT '',
  電話2      TEXT COLLATE NOCASE DEFAULT '',
  結帳日     TEXT COLLATE NOCASE DEFAULT '',
  行動電話   TEXT COLLATE NOCASE DEFAULT '',
  傳真號碼   TEXT COLLATE NOCASE DEFAULT '',
  統一編號   TEXT COLLATE NOCASE DEFAULT '',
  通訊地址   TEXT COLLATE NOCASE DEFAULT '',
  送貨地址1  TEXT COLLATE NOCASE DEFAULT '',
  送貨地址2  TEXT COLLATE NOCASE DEFAULT '',
  送貨地址3  TEXT COLLATE NOCASE DEFAULT '',
  "EMAIL"    TEXT COLLATE NOCASE DEFAULT '',
  備註       TEXT COLLATE NOCASE DEFAULT ''
);

-- Employees.
CREATE TABLE 員工資料 (
  員工代號   TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  員工姓名   TEXT COLLATE NOCASE DEFAULT '',
  到職日期   TEXT COLLATE NOCASE DEFAULT '',
  身份證號   TEXT COLLATE NOCASE DEFAULT '',
  聯絡電話   TEXT COLLATE NOCASE DEFAULT '',
  離職日期   TEXT COLLATE NOCASE DEFAULT '',
  轉帳帳號   TEXT COLLATE NOCASE DEFAULT '',
  行動電話   TEXT COLLATE NOCASE DEFAULT '',
  出生日期   TEXT COLLATE NOCASE DEFAULT '',
  通訊地址   TEXT COLLATE NOCASE DEFAULT '',
  戶籍地址   TEXT COLLATE NOCASE DEFAULT '',
  百分比     REAL DEFAULT 0
);

-- Phrases behind the drop-down lists, in sixteen categories.
CREATE TABLE 片語資料 (
  代號   TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  類別   TEXT COLLATE NOCASE DEFAULT '',
  內容   TEXT COLLATE NOCASE DEFAULT '',
  備註   TEXT COLLATE NOCASE DEFAULT ''
);
CREATE INDEX 片語資料_類別 ON 片語資料 (類別);

-- Memos and notices.
CREATE TABLE 備忘錄 (
  代號   TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  日期   TEXT COLLATE NOCASE DEFAULT '',
  對象   TEXT COLLATE NOCASE DEFAULT '',
  摘要1  TEXT COLLATE NOCASE DEFAULT '',
  摘要2  TEXT COLLATE NOCASE DEFAULT '',
  摘要3  TEXT COLLATE NOCASE DEFAULT '',
  摘要4  TEXT COLLATE NOCASE DEFAULT '',
  摘要5  TEXT COLLATE NOCASE DEFAULT '',
  摘要6  TEXT COLLATE NOCASE DEFAULT '',
  摘要7  TEXT COLLATE NOCASE DEFAULT '',
  摘要8  TEXT COLLATE NOCASE DEFAULT '',
  摘要9  TEXT COLLATE NOCASE DEFAULT '',
  摘要10 TEXT COLLATE NOCASE DEFAULT '',
  摘要11 TEXT COLLATE NOCASE DEFAULT ''
);

-- Finished products. Stock is kept as the number's decimal text; the die
-- counts may be typed with a fraction (2.5 across).
CREATE TABLE 產品資料 (
  產品代號   TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  產品名稱   TEXT COLLATE NOCASE DEFAULT '',
  成本       REAL DEFAULT 0,
  售價       REAL DEFAULT 0,
  單位       TEXT COLLATE NOCASE DEFAULT '',
  庫存       TEXT COLLATE NOCASE DEFAULT '0',
  成品規格   TEXT COLLATE NOCASE DEFAULT '',
  產品說明1  TEXT COLLATE NOCASE DEFAULT '',
  產品說明2  TEXT COLLATE NOCASE DEFAULT '',
  客戶代號   TEXT COLLATE NOCASE DEFAULT '',
  客戶簡稱   TEXT COLLATE NOCASE DEFAULT '',
  刀模型狀   TEXT COLLATE NOCASE DEFAULT '',
  刀模編號   TEXT COLLATE NOCASE DEFAULT '',
  尺寸1      REAL DEFAULT 0,
  尺寸2      REAL DEFAULT 0,
  模數       NUMERIC DEFAULT 0,
  模距       REAL DEFAULT 0,
  跳距       REAL DEFAULT 0,
  刀模數     NUMERIC DEFAULT 0,
  跳模數     NUMERIC DEFAULT 0,
  色數       INTEGER DEFAULT 0,
  "IMAGE"    BLOB,
  幣別       TEXT COLLATE NOCASE DEFAULT '',
  匯率       TEXT COLLATE NOCASE DEFAULT ''
);
-- A customer's products by code (the product picker for a customer lists
-- them newest code first) straight from the index, with no sort and no walk
-- of every product.
CREATE INDEX 產品資料_客戶代號 ON 產品資料 (客戶代號, 產品代號);
CREATE INDEX 產品資料_刀模編號 ON 產品資料 (刀模編號);

-- Die-cut moulds. Every column but the picture holds the box text as typed.
CREATE TABLE 刀模資料 (
  刀模編號   TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  說明       TEXT COLLATE NOCASE DEFAULT '',
  儲位       TEXT COLLATE NOCASE DEFAULT '',
  最近異動日 TEXT COLLATE NOCASE DEFAULT '',
  刀模型狀   TEXT COLLATE NOCASE DEFAULT '',
  尺寸1      TEXT COLLATE NOCASE DEFAULT '',
  尺寸2      TEXT COLLATE NOCASE DEFAULT '',
  模數       TEXT COLLATE NOCASE DEFAULT '',
  跳距       TEXT COLLATE NOCASE DEFAULT '',
  模距       TEXT COLLATE NOCASE DEFAULT '',
  刀模數     TEXT COLLATE NOCASE DEFAULT '',
  跳模數     TEXT COLLATE NOCASE DEFAULT '',
  "R角"      TEXT COLLATE NOCASE DEFAULT '',
  費用       TEXT COLLATE NOCASE DEFAULT '',
  廠商代號   TEXT COLLATE NOCASE DEFAULT '',
  "IMAGE"    BLOB
);
CREATE INDEX 刀模資料_廠商代號 ON 刀模資料 (廠商代號);

-- Bank accounts; write-off documents keep the bank's name, not its code.
CREATE TABLE 銀行資料 (
  銀行代號   TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  銀行名稱   TEXT COLLATE NOCASE DEFAULT '',
  戶名       TEXT COLLATE NOCASE DEFAULT '',
  帳號       TEXT COLLATE NOCASE DEFAULT '',
  聯絡電話   TEXT COLLATE NOCASE DEFAULT '',
  傳真號碼   TEXT COLLATE NOCASE DEFAULT '',
  通訊地址   TEXT COLLATE NOCASE DEFAULT ''
);

-- Account subjects of the indirect expense and income documents.
CREATE TABLE 科目資料 (
  代號   TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  科目   TEXT COLLATE NOCASE DEFAULT ''
);

-- Materials: numbered by date, identified in the line tables by code and
-- 規格 together. Stock is kept as the number's decimal text.
CREATE TABLE 物料資料 (
  物料號碼   TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  物料代號   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
  物料名稱   TEXT COLLATE NOCASE DEFAULT '',
  規格       TEXT COLLATE NOCASE NOT NULL DEFAULT '',
  成本       NUMERIC DEFAULT 0,
  庫存       TEXT COLLATE NOCASE DEFAULT '0',
  單位       TEXT COLLATE NOCASE DEFAULT '',
  廠商代號   TEXT COLLATE NOCASE DEFAULT '',
  廠商簡稱   TEXT COLLATE NOCASE DEFAULT '',
  說明1      TEXT COLLATE NOCASE DEFAULT '',
  說明2      TEXT COLLATE NOCASE DEFAULT '',
  UNIQUE (物料代號, 規格)
);
CREATE INDEX 物料資料_廠商代號 ON 物料資料 (廠商代號);
