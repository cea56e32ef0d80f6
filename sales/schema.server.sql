-- The indexes of sales/schema.sql's tables that the server alone needs.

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
