-- The indexes of sales/schema.sql's tables that the server alone needs, and
-- the views it reads better in its own words.

-- The notes still open (未收金額 of 送貨未銷明細 not 0), so the write-off's
-- customer picker finds the customers with something to collect without
-- testing every settled note of each (the file reads the amounts from
-- 送貨資料_客戶未收 instead). The view's condition, word for word, is what
-- lets the server use it.
CREATE INDEX 送貨資料_未收 ON 送貨資料 (客戶代號)
  WHERE round(coalesce(總計, 0) - coalesce(已收金額, 0), 4) <> 0;

-- The delivery list reads a range of dates newest number first, through a
-- cursor that walks the numbers in the list's order for a quick first
-- screen; with the date beside the number the walk skips the other dates
-- inside the index instead of reading each of their notes.
CREATE INDEX 送貨資料_單號日期 ON 送貨資料 (送貨單號, 送貨日期);

-- A new note's number follows the month's greatest: the numbers longer than
-- the usual width are read from here, a short range, where the case-blind
-- key's own index would compare every number of the month.
CREATE INDEX 送貨資料_單號長度 ON 送貨資料 (length(送貨單號), 送貨單號);

-- The extra charges of the work orders (訂單另計1 of sales/schema.sql, the
-- same rows and columns). Each of the orders asked for looks up its one row
-- of charges by number, whatever the statistics say (the subquery that reads
-- it is kept whole by its OFFSET 0): a join the server chose itself walks
-- every order's charges in number order to meet a customer's few thousand.
-- The row's charges come from a list of nine beside it, which the server
-- plans in half the time of the file's join with numbers and a choice of
-- column per number, and less still on a connection's first use of it,
-- when a picker opens. An amount counts as the file reads it as a number:
-- not 0 where a digit other than 0 stands before its first other character.
CREATE OR REPLACE VIEW 訂單另計1 AS
SELECT 訂單資料.工單單號 AS 工單單號, n.內容 AS 內容, n.數量 AS 數量, n.單價 AS 單價, n.金額 AS 金額,
       n.序 AS 序, 訂單資料.客戶代號 AS 客戶代號
FROM 訂單資料
  CROSS JOIN LATERAL (SELECT * FROM 訂單另計 WHERE 訂單另計.工單單號 = 訂單資料.工單單號 OFFSET 0) AS c
  CROSS JOIN LATERAL (VALUES (1, c.其他_名稱1, c.其他_數量1, c.其他_單價1, c.其他_小計1),
                             (2, c.其他_名稱2, c.其他_數量2, c.其他_單價2, c.其他_小計2),
                             (3, c.其他_名稱3, c.其他_數量3, c.其他_單價3, c.其他_小計3),
                             (4, c.其他_名稱4, c.其他_數量4, c.其他_單價4, c.其他_小計4),
                             (5, c.其他_名稱5, c.其他_數量5, c.其他_單價5, c.其他_小計5),
                             (6, c.其他_名稱6, c.其他_數量6, c.其他_單價6, c.其他_小計6),
                             (7, '刀費', '1', c.刀費, c.刀費),
                             (8, '版費', '1', c.版費, c.版費),
                             (9, c.其他1, '1', c.其他2, c.其他2)) AS n (序, 內容, 數量, 單價, 金額)
WHERE n.金額 ~ '^\s*[+-]?0*\.?0*[1-9]' OR (n.序 <= 6 AND trim(coalesce(n.內容, '')) <> '');
