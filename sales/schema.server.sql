-- The indexes of sales/schema.sql's tables that the server alone needs.

-- The notes still open (未收金額 of 送貨未銷明細 not 0), so the write-off's
-- customer picker finds the customers with something to collect without
-- testing every settled note of each (the file reads the amounts from
-- 送貨資料_客戶未收 instead). The view's condition, word for word, is what
-- lets the server use it.
CREATE INDEX 送貨資料_未收 ON 送貨資料 (客戶代號)
  WHERE round(coalesce(總計, 0) - coalesce(已收金額, 0), 4) <> 0;
