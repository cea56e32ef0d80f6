-- The triggers of stock/schema.sql as the server writes them (PL/pgSQL):
-- the same rows kept the same way. A change to one is made to the other.
-- A row put back in a list is tied to the order row found first: the check
-- for other rows naming the same order is then made only for an order
-- that exists, and a delete of many rows naming none (an empty 工單單號)
-- does not walk all the others that name none, row after row.
-- Last, the indexes the server alone needs.

-- 未入庫工單: the work orders no finished-goods receipt names yet.
CREATE FUNCTION 未入庫工單_訂單新增() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO 未入庫工單 SELECT new.工單單號
    WHERE NOT EXISTS (SELECT 1 FROM 產品入庫資料 WHERE 產品入庫資料.工單單號 = new.工單單號) ON CONFLICT DO NOTHING;
  RETURN NULL;
END $$;
CREATE TRIGGER 未入庫工單_訂單新增 AFTER INSERT ON 訂單資料
  FOR EACH ROW EXECUTE FUNCTION 未入庫工單_訂單新增();

CREATE FUNCTION 未入庫工單_訂單刪除() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  DELETE FROM 未入庫工單 WHERE 工單單號 = old.工單單號;
  RETURN NULL;
END $$;
CREATE TRIGGER 未入庫工單_訂單刪除 AFTER DELETE ON 訂單資料
  FOR EACH ROW EXECUTE FUNCTION 未入庫工單_訂單刪除();

CREATE FUNCTION 未入庫工單_訂單改號() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  DELETE FROM 未入庫工單 WHERE 工單單號 = old.工單單號;
  INSERT INTO 未入庫工單 SELECT new.工單單號
    WHERE NOT EXISTS (SELECT 1 FROM 產品入庫資料 WHERE 產品入庫資料.工單單號 = new.工單單號) ON CONFLICT DO NOTHING;
  RETURN NULL;
END $$;
CREATE TRIGGER 未入庫工單_訂單改號 AFTER UPDATE OF 工單單號 ON 訂單資料
  FOR EACH ROW EXECUTE FUNCTION 未入庫工單_訂單改號();

CREATE FUNCTION 未入庫工單_入庫新增() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  DELETE FROM 未入庫工單 WHERE 工單單號 = new.工單單號;
  RETURN NULL;
END $$;
CREATE TRIGGER 未入庫工單_入庫新增 AFTER INSERT ON 產品入庫資料
  FOR EACH ROW EXECUTE FUNCTION 未入庫工單_入庫新增();

CREATE FUNCTION 未入庫工單_入庫刪除() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO 未入庫工單 SELECT o.工單單號 FROM 訂單資料 o WHERE o.工單單號 = old.工單單號
    AND NOT EXISTS (SELECT 1 FROM 產品入庫資料 s WHERE s.工單單號 = o.工單單號) ON CONFLICT DO NOTHING;
  RETURN NULL;
END $$;
CREATE TRIGGER 未入庫工單_入庫刪除 AFTER DELETE ON 產品入庫資料
  FOR EACH ROW EXECUTE FUNCTION 未入庫工單_入庫刪除();

CREATE FUNCTION 未入庫工單_入庫改單() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO 未入庫工單 SELECT o.工單單號 FROM 訂單資料 o WHERE o.工單單號 = old.工單單號
    AND NOT EXISTS (SELECT 1 FROM 產品入庫資料 s WHERE s.工單單號 = o.工單單號) ON CONFLICT DO NOTHING;
  DELETE FROM 未入庫工單 WHERE 工單單號 = new.工單單號;
  RETURN NULL;
END $$;
CREATE TRIGGER 未入庫工單_入庫改單 AFTER UPDATE OF 工單單號 ON 產品入庫資料
  FOR EACH ROW EXECUTE FUNCTION 未入庫工單_入庫改單();

-- 未出庫工單: the work orders no finished-goods issue names yet.
CREATE FUNCTION 未出庫工單_訂單新增() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO 未出庫工單 SELECT new.工單單號
    WHERE NOT EXISTS (SELECT 1 FROM 產品出庫資料 WHERE 產品出庫資料.工單單號 = new.工單單號) ON CONFLICT DO NOTHING;
  RETURN NULL;
END $$;
CREATE TRIGGER 未出庫工單_訂單新增 AFTER INSERT ON 訂單資料
  FOR EACH ROW EXECUTE FUNCTION 未出庫工單_訂單新增();

CREATE FUNCTION 未出庫工單_訂單刪除() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  DELETE FROM 未出庫工單 WHERE 工單單號 = old.工單單號;
  RETURN NULL;
END $$;
CREATE TRIGGER 未出庫工單_訂單刪除 AFTER DELETE ON 訂單資料
  FOR EACH ROW EXECUTE FUNCTION 未出庫工單_訂單刪除();

CREATE FUNCTION 未出庫工單_訂單改號() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  DELETE FROM 未出庫工單 WHERE 工單單號 = old.工單單號;
  INSERT INTO 未出庫工單 SELECT new.工單單號
    WHERE NOT EXISTS (SELECT 1 FROM 產品出庫資料 WHERE 產品出庫資料.工單單號 = new.工單單號) ON CONFLICT DO NOTHING;
  RETURN NULL;
END $$;
CREATE TRIGGER 未出庫工單_訂單改號 AFTER UPDATE OF 工單單號 ON 訂單資料
  FOR EACH ROW EXECUTE FUNCTION 未出庫工單_訂單改號();

CREATE FUNCTION 未出庫工單_出庫新增() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  DELETE FROM 未出庫工單 WHERE 工單單號 = new.工單單號;
  RETURN NULL;
END $$;
CREATE TRIGGER 未出庫工單_出庫新增 AFTER INSERT ON 產品出庫資料
  FOR EACH ROW EXECUTE FUNCTION 未出庫工單_出庫新增();

CREATE FUNCTION 未出庫工單_出庫刪除() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO 未出庫工單 SELECT o.工單單號 FROM 訂單資料 o WHERE o.工單單號 = old.工單單號
    AND NOT EXISTS (SELECT 1 FROM 產品出庫資料 s WHERE s.工單單號 = o.工單單號) ON CONFLICT DO NOTHING;
  RETURN NULL;
END $$;
CREATE TRIGGER 未出庫工單_出庫刪除 AFTER DELETE ON 產品出庫資料
  FOR EACH ROW EXECUTE FUNCTION 未出庫工單_出庫刪除();

CREATE FUNCTION 未出庫工單_出庫改單() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO 未出庫工單 SELECT o.工單單號 FROM 訂單資料 o WHERE o.工單單號 = old.工單單號
    AND NOT EXISTS (SELECT 1 FROM 產品出庫資料 s WHERE s.工單單號 = o.工單單號) ON CONFLICT DO NOTHING;
  DELETE FROM 未出庫工單 WHERE 工單單號 = new.工單單號;
  RETURN NULL;
END $$;
CREATE TRIGGER 未出庫工單_出庫改單 AFTER UPDATE OF 工單單號 ON 產品出庫資料
  FOR EACH ROW EXECUTE FUNCTION 未出庫工單_出庫改單();

-- A material receipt written without its payable takes it from its order.
CREATE FUNCTION 物料入庫資料_應付() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  UPDATE 物料入庫資料 SET
    廠商代號 = coalesce((SELECT p.廠商代號 FROM 採購資料 p WHERE p.採購單號 = new.採購單號), ''),
    發票稅率 = coalesce((SELECT v.發票稅率 FROM 採購資料 p JOIN 廠商資料 v ON v.廠商代號 = p.廠商代號
                          WHERE p.採購單號 = new.採購單號), 0)
    WHERE 入庫單號 = new.入庫單號;
  RETURN NULL;
END $$;
CREATE TRIGGER 物料入庫資料_應付 AFTER INSERT ON 物料入庫資料
  FOR EACH ROW WHEN (new.發票稅率 IS NULL) EXECUTE FUNCTION 物料入庫資料_應付();

-- 單號異動: how often the numbers of each kept-number table changed; once
-- a statement, so a delete of many rows counts once.
CREATE FUNCTION 單號異動_計次() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO 單號異動 (資料表, 次數) VALUES (TG_TABLE_NAME, 1)
    ON CONFLICT (資料表) DO UPDATE SET 次數 = 單號異動.次數 + 1;
  RETURN NULL;
END $$;
CREATE TRIGGER 單號異動_產品入庫 AFTER INSERT OR DELETE OR TRUNCATE ON 產品入庫資料
  FOR EACH STATEMENT EXECUTE FUNCTION 單號異動_計次();
CREATE TRIGGER 單號異動_產品入庫改號 AFTER UPDATE OF 入庫單號 ON 產品入庫資料
  FOR EACH ROW WHEN (new.入庫單號 IS DISTINCT FROM old.入庫單號) EXECUTE FUNCTION 單號異動_計次();
CREATE TRIGGER 單號異動_產品出庫 AFTER INSERT OR DELETE OR TRUNCATE ON 產品出庫資料
  FOR EACH STATEMENT EXECUTE FUNCTION 單號異動_計次();
CREATE TRIGGER 單號異動_產品出庫改號 AFTER UPDATE OF 出庫單號 ON 產品出庫資料
  FOR EACH ROW WHEN (new.出庫單號 IS DISTINCT FROM old.出庫單號) EXECUTE FUNCTION 單號異動_計次();
CREATE TRIGGER 單號異動_物料入庫 AFTER INSERT OR DELETE OR TRUNCATE ON 物料入庫資料
  FOR EACH STATEMENT EXECUTE FUNCTION 單號異動_計次();
CREATE TRIGGER 單號異動_物料入庫改號 AFTER UPDATE OF 入庫單號 ON 物料入庫資料
  FOR EACH ROW WHEN (new.入庫單號 IS DISTINCT FROM old.入庫單號) EXECUTE FUNCTION 單號異動_計次();
CREATE TRIGGER 單號異動_物料出庫 AFTER INSERT OR DELETE OR TRUNCATE ON 物料出庫資料
  FOR EACH STATEMENT EXECUTE FUNCTION 單號異動_計次();
CREATE TRIGGER 單號異動_物料出庫改號 AFTER UPDATE OF 出庫單號 ON 物料出庫資料
  FOR EACH ROW WHEN (new.出庫單號 IS DISTINCT FROM old.出庫單號) EXECUTE FUNCTION 單號異動_計次();

-- The receipt and issue lists read a range of dates newest number first.
-- The server reads such a list through a cursor and walks the numbers in
-- the list's order to show the first screen at once; with the date beside
-- the number it skips the other dates in the index instead of reading each
-- of their rows.
CREATE INDEX 產品入庫資料_單號日期 ON 產品入庫資料 (入庫單號, 入庫日期);
CREATE INDEX 產品出庫資料_單號日期 ON 產品出庫資料 (出庫單號, 出庫日期);
CREATE INDEX 物料入庫資料_單號日期 ON 物料入庫資料 (入庫單號, 入庫日期);
CREATE INDEX 物料出庫資料_單號日期 ON 物料出庫資料 (出庫單號, 出庫日期);

-- A delivery note issues its stock-out numbers after the month's greatest:
-- the keys longer than the usual width are read from here, a short range,
-- where the case-blind key's own index would compare every key of the month.
CREATE INDEX 產品出庫資料_單號長度 ON 產品出庫資料 (length(出庫單號), 出庫單號);
