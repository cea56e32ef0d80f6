-- What the server's upgrade asks of the catalog, each query under its name
-- ("-- [name]") as server/upgrade_catalog.h loads it. Values are bound as
-- ?; shown(x) stands for the name of relation x as the messages give it:
-- bare in the program's schema, else after its schema's.

-- [dependents]
-- The shop's objects that go with what the upgrade takes down: what
-- depends on it, and where that is part of another (a view's rule, a key's
-- index), the whole. Parts of a relation (its TOAST table and that table's
-- index) go with it and are never named. A column whose type changes is
-- rebuilt by the server with its indexes, keys and defaults: only what
-- the server refuses to change under it (views, rules, triggers, a
-- generated column over it) is taken.
-- Values: the program's views, its indexes made anew, the tables whose row
-- number moves (oid arrays), the columns whose type changes (their
-- tables' oids and their numbers, in step).
with recursive start(classid, objid, objsubid, root, retype) as (
  select 'pg_class'::regclass::oid, v, 0, format('重建檢視表「%s」', shown(v)), false from unnest(?::oid[]) v
  union all
  select 'pg_class'::regclass::oid, i, 0, format('重建索引「%s」', shown(i)), false from unnest(?::oid[]) i
  union all
  select 'pg_class'::regclass::oid, a.attrelid, a.attnum::int, format('重排資料表「%s」的欄位', shown(a.attrelid)), false
  from pg_attribute a where a.attrelid = any(?::oid[]) and a.attname = 'rowid' and not a.attisdropped
  union all
  select 'pg_class'::regclass::oid, a.attrelid, a.attnum::int,
         format('變更資料表「%s」欄位「%s」的型別', shown(a.attrelid), a.attname), true
  from unnest(?::oid[], ?::int[]) r(rel, num) join pg_attribute a on a.attrelid = r.rel and a.attnum = r.num
),
gone(classid, objid, objsubid, root, retype, first) as (
  select classid, objid, objsubid, root, retype, true from start
  union
  select w.classid, w.objid, w.objsubid, g.root, g.retype, false
  from gone g
  join pg_depend d on d.refclassid = g.classid and d.refobjid = g.objid
   and (g.objsubid = 0 or d.refobjsubid = g.objsubid) and d.deptype in ('n', 'a', 'i')
  cross join lateral (
    select d.classid, d.objid, d.objsubid
    union all
    select o.refclassid, o.refobjid, o.refobjsubid from pg_depend o
    where o.classid = d.classid and o.objid = d.objid and o.deptype = 'i'
  ) w
  where (w.classid, w.objid, w.objsubid) not in (select classid, objid, objsubid from start)
    and not exists (select from pg_class t where d.classid = 'pg_class'::regclass and t.oid = d.objid
                    and (t.relkind = 't' or t.relnamespace = 'pg_toast'::regnamespace))
    and not (g.first and g.retype
             and (d.classid in ('pg_constraint'::regclass, 'pg_statistic_ext'::regclass)
                  or (d.classid = 'pg_attrdef'::regclass
                      and not exists (select from pg_attrdef f join pg_attribute a on a.attrelid = f.adrelid
                                      and a.attnum = f.adnum where f.oid = d.objid and a.attgenerated <> ''))
                  or exists (select from pg_class k where d.classid = 'pg_class'::regclass and k.oid = d.objid
                             and k.relkind in ('i', 'I', 'S'))))
),
found as (
  select x.classid, x.objid, x.objsubid, min(x.root) root, bool_or(x.retype) retype
  from gone x
  where (x.classid, x.objid, x.objsubid) not in (select classid, objid, objsubid from start)
    -- what the upgrade takes down itself is named as such
    and not exists (select from pg_depend o join gone y on y.classid = o.refclassid and y.objid = o.refobjid
                    and (y.objsubid = 0 or y.objsubid = o.refobjsubid)
                    where o.classid = x.classid and o.objid = x.objid and o.deptype = 'i')
  group by x.classid, x.objid, x.objsubid
),
-- Whose it is (an index, trigger, key, rule or default is its table's
-- owner's) and the schema it is made in where making it asks for a right
-- there.
owned as (
  select f.*,
    case f.classid
    when 'pg_class'::regclass then (select case when c.relkind = 'i' then (select t.relowner from pg_index i
                                    join pg_class t on t.oid = i.indrelid where i.indexrelid = c.oid) else c.relowner end
                                    from pg_class c where c.oid = f.objid)
    when 'pg_proc'::regclass then (select p.proowner from pg_proc p where p.oid = f.objid)
    when 'pg_trigger'::regclass then (select c.relowner from pg_trigger t join pg_class c on c.oid = t.tgrelid
                                      where t.oid = f.objid)
    when 'pg_constraint'::regclass then (select c.relowner from pg_constraint k join pg_class c on c.oid = k.conrelid
                                         where k.oid = f.objid)
    when 'pg_rewrite'::regclass then (select c.relowner from pg_rewrite r join pg_class c on c.oid = r.ev_class
                                      where r.oid = f.objid)
    when 'pg_attrdef'::regclass then (select c.relowner from pg_attrdef d join pg_class c on c.oid = d.adrelid
                                      where d.oid = f.objid)
    end owner,
    case f.classid
    when 'pg_class'::regclass then (select c.relnamespace from pg_class c where c.oid = f.objid
                                    and f.objsubid = 0 and c.relkind in ('v', 'm', 'i'))
    when 'pg_proc'::regclass then (select p.pronamespace from pg_proc p where p.oid = f.objid)
    end madein
  from found f
)
select x.classid::regclass::text, x.objid::text, x.root,
  -- what kind of object it is, as far as it can be made again
  case x.classid
  when 'pg_class'::regclass then (select case when x.objsubid > 0 then 'column'
                                  when c.relkind in ('v', 'm') then 'view' when c.relkind = 'i' then 'index' else 'other' end
                                  from pg_class c where c.oid = x.objid)
  when 'pg_proc'::regclass then (select case when p.prokind in ('f', 'p') then 'routine' else 'other' end
                                 from pg_proc p where p.oid = x.objid)
  when 'pg_trigger'::regclass then 'trigger'
  when 'pg_constraint'::regclass then (select case when k.conrelid <> 0 then 'constraint' else 'other' end
                                       from pg_constraint k where k.oid = x.objid)
  when 'pg_rewrite'::regclass then 'rule'
  when 'pg_attrdef'::regclass then (select case when a.attgenerated = '' then 'default' else 'other' end
                                    from pg_attrdef d join pg_attribute a on a.attrelid = d.adrelid and a.attnum = d.adnum
                                    where d.oid = x.objid)
  else 'other' end,
  -- its name where the program names its own alike: in the program's schema
  case x.classid
  when 'pg_proc'::regclass then (select lower(p.proname) from pg_proc p join pg_namespace n on n.oid = p.pronamespace
                                 where p.oid = x.objid and n.nspname = current_schema())
  when 'pg_trigger'::regclass then (select lower(t.tgname) from pg_trigger t join pg_class c on c.oid = t.tgrelid
                                    join pg_namespace n on n.oid = c.relnamespace
                                    where t.oid = x.objid and n.nspname = current_schema())
  end,
  -- its name as the messages give it
  case x.classid
  when 'pg_class'::regclass then (select case when x.objsubid > 0 then format('資料表「%s」的欄位「%s」', shown(c.oid),
                                  (select attname from pg_attribute where attrelid = c.oid and attnum = x.objsubid))
                                  else format(case c.relkind when 'v' then '檢視表「%s」' when 'm' then '具體化檢視表「%s」'
                                  when 'i' then '索引「%s」' when 'S' then '序列「%s」' when 'c' then '型別「%s」'
                                  else '資料表「%s」' end, shown(c.oid)) end
                                  from pg_class c where c.oid = x.objid)
  when 'pg_proc'::regclass then (select format('函式「%s%s(%s)」', case when n.nspname = current_schema() then ''
                                 else n.nspname || '.' end, p.proname, pg_get_function_identity_arguments(p.oid))
                                 from pg_proc p join pg_namespace n on n.oid = p.pronamespace where p.oid = x.objid)
  when 'pg_trigger'::regclass then (select format('「%s」的觸發程序「%s」', shown(t.tgrelid), t.tgname)
                                    from pg_trigger t where t.oid = x.objid)
  when 'pg_constraint'::regclass then (select format('「%s」的限制條件「%s」',
                                       coalesce(shown(k.conrelid), format_type(k.contypid, null)), k.conname)
                                       from pg_constraint k where k.oid = x.objid)
  when 'pg_rewrite'::regclass then (select format('「%s」的規則「%s」', shown(r.ev_class), r.rulename)
                                    from pg_rewrite r where r.oid = x.objid)
  when 'pg_attrdef'::regclass then (select format('「%s」欄位「%s」的預設值', shown(d.adrelid), a.attname)
                                    from pg_attrdef d join pg_attribute a on a.attrelid = d.adrelid and a.attnum = d.adnum
                                    where d.oid = x.objid)
  when 'pg_policy'::regclass then (select format('資料表「%s」的存取原則「%s」', shown(p.polrelid), p.polname)
                                   from pg_policy p where p.oid = x.objid)
  when 'pg_type'::regclass then format('型別「%s」', format_type(x.objid, null))
  else pg_describe_object(x.classid, x.objid, x.objsubid) end,
  -- whose it is, and whether this session may make it again as theirs
  pg_get_userbyid(x.owner),
  x.owner is null or pg_has_role(current_user, x.owner, 'MEMBER'),
  (select nspname from pg_namespace where oid = x.madein),
  x.madein is null or has_schema_privilege(current_user, x.madein, 'CREATE'),
  -- whether a column's new type needs it out of the way first, and how
  x.retype,
  case x.classid
  when 'pg_class'::regclass then (select format('drop %s if exists %s cascade', case c.relkind when 'v' then 'view'
                                  when 'm' then 'materialized view' when 'i' then 'index' else 'table' end, c.oid::regclass)
                                  from pg_class c where c.oid = x.objid and x.objsubid = 0)
  when 'pg_proc'::regclass then format('drop routine if exists %s cascade', x.objid::regprocedure)
  when 'pg_trigger'::regclass then (select format('drop trigger if exists %I on %s cascade', t.tgname, t.tgrelid::regclass)
                                    from pg_trigger t where t.oid = x.objid)
  when 'pg_rewrite'::regclass then (select format('drop rule if exists %I on %s cascade', r.rulename, r.ev_class::regclass)
                                    from pg_rewrite r where r.oid = x.objid)
  when 'pg_constraint'::regclass then (select format('alter table %s drop constraint if exists %I cascade',
                                       k.conrelid::regclass, k.conname)
                                       from pg_constraint k where k.oid = x.objid and k.conrelid <> 0)
  when 'pg_attrdef'::regclass then (select format('alter table %s alter column %I drop default', d.adrelid::regclass,
                                    a.attname)
                                    from pg_attrdef d join pg_attribute a on a.attrelid = d.adrelid and a.attnum = d.adnum
                                    where d.oid = x.objid)
  end
from owned x
order by x.objid;

-- [relation decorations]
-- What a view (or any relation) holds beyond its definition, in this
-- order: 0 its name, 1 its owner, 2 its rights, 3 its columns' rights,
-- 4 its comment, 5 its columns' comments. Value: its oid.
with o as (
  select c.oid, c.relkind, c.relowner, c.relacl, format('%I.%I', n.nspname, c.relname) q,
         case c.relkind when 'v' then 'view' when 'm' then 'materialized view' when 'S' then 'sequence' else 'table' end k
  from pg_class c join pg_namespace n on n.oid = c.relnamespace where c.oid = ?::oid
)
select 0, q from o
union all
select 1, format('alter %s %s owner to %I', k, q, pg_get_userbyid(relowner)) from o where relkind <> 'S'
union all
select 2, format('grant %s on %s %s to ', a.privilege_type, case relkind when 'S' then 'sequence' else 'table' end, q)
          || case when a.grantee = 0 then 'public' else quote_ident(pg_get_userbyid(a.grantee)) end
          || case when a.is_grantable then ' with grant option' else '' end
from o, aclexplode(coalesce(relacl, acldefault((case relkind when 'S' then 's' else 'r' end)::"char", relowner))) a
union all
select 3, format('grant %s (%I) on table %s to ', a.privilege_type, t.attname, q)
          || case when a.grantee = 0 then 'public' else quote_ident(pg_get_userbyid(a.grantee)) end
          || case when a.is_grantable then ' with grant option' else '' end
from o join pg_attribute t on t.attrelid = o.oid and t.attnum > 0 and not t.attisdropped, aclexplode(t.attacl) a
union all
select 4, format('comment on %s %s is %L', k, q, d) from o, obj_description(o.oid, 'pg_class') d where d is not null
union all
select 5, format('comment on column %s.%I is %L', q, t.attname, d)
from o join pg_attribute t on t.attrelid = o.oid and t.attnum > 0 and not t.attisdropped,
     col_description(o.oid, t.attnum) d
where d is not null
order by 1;

-- [view made again]
-- The statement that makes a view or a materialized view again as it
-- stands, options, tablespace and all; a materialized view is filled
-- again where it was filled. Value: its oid.
select format('create %s %I.%I%s%s as %s%s',
              case c.relkind when 'm' then 'materialized view' else 'view' end, n.nspname, c.relname,
              case when c.reloptions is null then '' else ' with (' || array_to_string(c.reloptions, ', ') || ')' end,
              case when c.relkind = 'm' and c.reltablespace <> 0
                   then ' tablespace ' || quote_ident((select spcname from pg_tablespace where oid = c.reltablespace))
                   else '' end,
              rtrim(pg_get_viewdef(c.oid), '; '),
              case when c.relkind = 'm' and not c.relispopulated then ' with no data' else '' end)
from pg_class c join pg_namespace n on n.oid = c.relnamespace where c.oid = ?::oid;

-- [routine made again]
-- A function or procedure as it stands, in this order: 0 its name,
-- 1 its definition, 2 its owner, 4 its rights, 5 its comment. Value: its
-- oid.
with o as (
  select p.oid, p.proowner, p.proacl, format('%I.%I(%s)', n.nspname, p.proname, oidvectortypes(p.proargtypes)) q
  from pg_proc p join pg_namespace n on n.oid = p.pronamespace where p.oid = ?::oid
)
select 0, q from o
union all
select 1, pg_get_functiondef(o.oid) from o
union all
select 2, format('alter routine %s owner to %I', q, pg_get_userbyid(proowner)) from o
union all
select 4, format('grant %s on routine %s to ', a.privilege_type, q)
          || case when a.grantee = 0 then 'public' else quote_ident(pg_get_userbyid(a.grantee)) end
          || case when a.is_grantable then ' with grant option' else '' end
from o, aclexplode(coalesce(proacl, acldefault('f', proowner))) a
union all
select 5, format('comment on routine %s is %L', q, d) from o, obj_description(o.oid, 'pg_proc') d where d is not null
order by 1;

-- [index made again]
-- An index as it stands: its definition, tablespace, clustering, comment.
-- Value: its oid.
with p as (select ?::oid o)
select 0, pg_get_indexdef(c.oid) from p join pg_class c on c.oid = p.o
union all
select 1, format('alter index %I.%I set tablespace %I', n.nspname, c.relname, t.spcname)
from p join pg_class c on c.oid = p.o join pg_namespace n on n.oid = c.relnamespace
join pg_tablespace t on t.oid = c.reltablespace
union all
select 2, format('alter table %s cluster on %I', i.indrelid::regclass, c.relname)
from p join pg_index i on i.indexrelid = p.o join pg_class c on c.oid = i.indexrelid where i.indisclustered
union all
select 3, format('comment on index %I.%I is %L', n.nspname, c.relname, d)
from p join pg_class c on c.oid = p.o join pg_namespace n on n.oid = c.relnamespace,
     obj_description(c.oid, 'pg_class') d
where d is not null
order by 1;

-- [trigger made again]
-- A trigger as it stands: its definition, when it fires, its comment.
-- Value: its oid.
with p as (select ?::oid o)
select 0, pg_get_triggerdef(t.oid) from p join pg_trigger t on t.oid = p.o
union all
select 4, format('alter table %s %s trigger %I', t.tgrelid::regclass,
                 case t.tgenabled when 'D' then 'disable' when 'R' then 'enable replica' else 'enable always' end,
                 t.tgname)
from p join pg_trigger t on t.oid = p.o where t.tgenabled <> 'O'
union all
select 5, format('comment on trigger %I on %s is %L', t.tgname, t.tgrelid::regclass, d)
from p join pg_trigger t on t.oid = p.o, obj_description(t.oid, 'pg_trigger') d
where d is not null
order by 1;

-- [constraint made again]
-- A key or check of a table as it stands, with its comment. Value: its oid.
with p as (select ?::oid o)
select 0, format('alter table %s add constraint %I %s', k.conrelid::regclass, k.conname, pg_get_constraintdef(k.oid))
from p join pg_constraint k on k.oid = p.o
union all
select 6, format('comment on constraint %I on %s is %L', k.conname, k.conrelid::regclass, d)
from p join pg_constraint k on k.oid = p.o, obj_description(k.oid, 'pg_constraint') d
where d is not null
order by 1;

-- [rule made again]
-- A rule as it stands, with its comment. Value: its oid.
with p as (select ?::oid o)
select 0, rtrim(pg_get_ruledef(r.oid), '; ') from p join pg_rewrite r on r.oid = p.o
union all
select 7, format('comment on rule %I on %s is %L', r.rulename, r.ev_class::regclass, d)
from p join pg_rewrite r on r.oid = p.o, obj_description(r.oid, 'pg_rewrite') d
where d is not null
order by 1;

-- [default made again]
-- A column's default as it stands. Value: its oid.
with p as (select ?::oid o)
select 0, format('alter table %s alter column %I set default %s', d.adrelid::regclass, a.attname,
                 pg_get_expr(d.adbin, d.adrelid))
from p join pg_attrdef d on d.oid = p.o join pg_attribute a on a.attrelid = d.adrelid and a.attnum = d.adnum
order by 1;

-- [row number]
-- A table and its row number as the upgrade moves it: 0 the table's name,
-- 1 how it is numbered (identity), 2 its type, 3 not null, 4 its
-- statistics target, 5 its options, 6 its sequence, 7 whether there is
-- one. Value: the table's oid.
select format('%I.%I', n.nspname, c.relname), a.attidentity, format_type(a.atttypid, a.atttypmod),
       a.attnotnull, a.attstattarget, coalesce(array_to_string(a.attoptions, ', '), ''),
       coalesce(pg_get_serial_sequence(format('%I.%I', n.nspname, c.relname), 'rowid'), ''),
       a.attnum is not null
from pg_class c join pg_namespace n on n.oid = c.relnamespace
left join pg_attribute a on a.attrelid = c.oid and a.attname = 'rowid' and not a.attisdropped
where c.oid = ?::oid;

-- [sequence options]
-- A sequence's options as an identity column takes them. Values: its name
-- twice.
select format('sequence name %s start with %s increment by %s minvalue %s maxvalue %s cache %s%s', ?::text,
              seqstart, seqincrement, seqmin, seqmax, seqcache,
              case when seqcycle then ' cycle' else ' no cycle' end)
from pg_sequence where seqrelid = to_regclass(?::text);

-- [row number decorations]
-- The rights and comment the shop gave the row number itself. Values:
-- the table's name, its oid, its name, its oid three times.
select format('grant %s (rowid) on table %s to ', a.privilege_type, ?::text)
       || case when a.grantee = 0 then 'public' else quote_ident(pg_get_userbyid(a.grantee)) end
       || case when a.is_grantable then ' with grant option' else '' end
from pg_attribute t, aclexplode(t.attacl) a where t.attrelid = ?::oid and t.attname = 'rowid'
union all
select format('comment on column %s.rowid is %L', ?::text, col_description(?::oid, t.attnum))
from pg_attribute t where t.attrelid = ?::oid and t.attname = 'rowid' and col_description(?::oid, t.attnum) is not null;

-- [rows held]
-- What holds a table's rows as values (a column of its row type, however
-- deep) or inherits from it: the table cannot be written anew under it.
-- Values: the table's oid three times.
with recursive types(t) as (
  select reltype from pg_class where oid = ?::oid
  union
  select ty.oid from types, pg_type ty
  where ty.typelem = types.t or ty.typbasetype = types.t
     or ty.typrelid in (select a.attrelid from pg_attribute a where a.atttypid = types.t)
)
select format('資料表「%s」的欄位「%s」', shown(a.attrelid), a.attname)
from pg_attribute a join pg_class c on c.oid = a.attrelid
where a.atttypid in (select t from types) and c.relkind in ('r', 'm', 'p') and a.attnum > 0 and not a.attisdropped
  and c.oid <> ?::oid
union all
select format('資料表「%s」', shown(inhrelid)) from pg_inherits where inhparent = ?::oid;

-- [program views decorated]
-- The program's views whose owner, rights or comments the shop changed,
-- or that default privileges would give more when made anew. Value: their
-- oids.
select c.oid::text from pg_class c
where c.oid = any(?::oid[])
  and (c.relacl is not null
       or c.relowner <> (select oid from pg_roles where rolname = current_user)
       or obj_description(c.oid, 'pg_class') is not null
       or exists (select from pg_attribute a where a.attrelid = c.oid
                  and (a.attacl is not null or col_description(c.oid, a.attnum) is not null))
       or exists (select from pg_default_acl where defaclobjtype = 'r'
                  and defaclrole = (select oid from pg_roles where rolname = current_user)))
order by c.oid;

-- [replica identities]
-- The tables whose replica identity the upgrade must keep: one on an
-- index (taken down with the index and made again after it), and any of a
-- published table, whose rows the upgrade's fills update under an identity
-- of all columns meanwhile. 0 the table, 1 the setting given back. Value:
-- the program's tables (oids).
select format('%I.%I', n.nspname, c.relname),
       format('replica identity %s', case c.relreplident when 'd' then 'default' when 'n' then 'nothing'
              when 'f' then 'full' else format('using index %I', i.relname) end)
from pg_class c join pg_namespace n on n.oid = c.relnamespace
left join pg_index x on x.indrelid = c.oid and x.indisreplident
left join pg_class i on i.oid = x.indexrelid
cross join lateral (select exists (select from pg_publication_tables t where t.schemaname = n.nspname
                                   and t.tablename = c.relname) published) p
where c.oid = any(?::oid[]) and (p.published or (c.relreplident = 'i' and i.oid is not null))
order by c.oid;

-- [column types]
-- The columns of the program's tables whose type is not the one the
-- program declares, as a table of the declared columns has it: 0 the
-- table's oid, 1 its name as the messages give it, 2 the column, 3 its
-- type now, 4 the declared one, 5 that without its modifier, 6 whether
-- the values now are texts, 7 the column's number. Values: the tables
-- (oids) and, in step, the tables of their declared columns (names).
select l.attrelid::text, shown(l.attrelid), l.attname, format_type(l.atttypid, l.atttypmod),
       format_type(d.atttypid, d.atttypmod), format_type(d.atttypid, null), lt.typcategory = 'S', l.attnum::text
from unnest(?::oid[], ?::text[]) p(live, declared)
join pg_attribute l on l.attrelid = p.live and l.attnum > 0 and not l.attisdropped
join pg_type lt on lt.oid = l.atttypid
join pg_attribute d on d.attrelid = to_regclass(p.declared) and d.attname = l.attname and d.attnum > 0
 and not d.attisdropped
where (l.atttypid, l.atttypmod) is distinct from (d.atttypid, d.atttypmod)
order by p.live, l.attnum;

-- [values not converting]
-- How many of a column's values do not convert exactly to another type:
-- one that the cast refuses, rounds (the type's modifier) or changes
-- (cast back, a value that is no text no longer equals itself), and a
-- number that is none (NaN, an infinity). All at once; value by value
-- only where some value does not cast at all.
create function pg_temp.marovel_unconverted(t oid, col name, old text, typ text, base text, texts boolean)
returns bigint language plpgsql as $f$
declare
  n bigint := 0;
  v text;
  ok boolean;
  -- a number type takes NaN and infinities, which no number of the
  -- program's is: never exact
  numbers boolean := (select t.typcategory = 'N' from pg_type t where t.oid = typ::regtype);
  exact text := format('(x::%s = x::%s and (%s or x::%s::%s = x)%s)', base, typ, texts::text, typ, old,
                       case when numbers
                       then format(' and x::%s::text not in (''NaN'', ''Infinity'', ''-Infinity'')', typ)
                       else '' end);
begin
  begin
    execute format('select count(*) from (select %I x from %s) s where x is not null and not coalesce(%s, false)',
                   col, t::regclass, exact) into n;
    return n;
  exception when others then
    n := 0;
  end;
  for v in execute format('select %I::text from %s where %I is not null', col, t::regclass, col) loop
    begin
      execute format('select %s from (select $1::%s x) s', exact, old) into ok using v;
    exception when others then
      ok := false;
    end;
    if not coalesce(ok, false) then
      n := n + 1;
    end if;
  end loop;
  return n;
end
$f$;

-- [made again over columns]
-- What the server makes again from an expression over columns whose type
-- changes, as the messages name it, with the statements that make it on
-- an empty copy of the table's columns (pg_temp.marovel_try) before and
-- after their types change: an index over an expression of them or
-- limited by one (the program's own left out), a check, their defaults.
-- Values: the table's oid, the columns' numbers, the program's indexes
-- (oids).
with p as (select ?::oid t, ?::int[] cols, ?::oid[] program)
select format('貴公司自訂的索引「%s」', shown(i.indexrelid)), '',
       replace(pg_get_indexdef(i.indexrelid), format(' ON %I.%I ', n.nspname, c.relname), ' ON pg_temp.marovel_try ')
from p join pg_index i on i.indrelid = p.t join pg_class c on c.oid = i.indrelid
join pg_namespace n on n.oid = c.relnamespace
where (i.indexprs is not null or i.indpred is not null) and not i.indexrelid = any(p.program)
  and exists (select from pg_depend d where d.classid = 'pg_class'::regclass and d.objid = i.indexrelid
              and d.refclassid = 'pg_class'::regclass and d.refobjid = p.t and d.refobjsubid = any(p.cols))
union all
select format('貴公司自訂的限制條件「%s」', k.conname), '',
       format('alter table pg_temp.marovel_try add constraint %I %s', k.conname, pg_get_constraintdef(k.oid))
from p join pg_constraint k on k.conrelid = p.t
where k.contype = 'c' and k.conkey::int[] && p.cols
union all
select format('欄位「%s」的預設值', a.attname),
       format('alter table pg_temp.marovel_try alter column %I set default %s', a.attname,
              pg_get_expr(d.adbin, d.adrelid)), ''
from p join pg_attribute a on a.attrelid = p.t and a.attnum = any(p.cols)
join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum
where a.attgenerated = '';

-- [index form]
-- An index's definition as the server gives it, without its own name and
-- its table's schema (the session's own schema of temporary tables is
-- written pg_temp): two indexes of one form read alike. Value: its oid.
select replace(pg_get_indexdef(c.oid),
               format(' %s ON %s.', quote_ident(c.relname),
                      case when n.oid = pg_my_temp_schema() then 'pg_temp' else quote_ident(n.nspname) end),
               ' ON ')
from pg_class c join pg_namespace n on n.oid = c.relnamespace where c.oid = ?::oid;

-- [program relations beyond reach]
-- The program's views, tables and indexes the upgrade changes or makes
-- anew whose owner (an index's: its table's) is a role this session cannot
-- act as: 0 the relation as the messages name it, 1 its owner, 2 this
-- session's role. Value: their oids.
select format(case c.relkind when 'v' then '檢視表「%s」' when 'i' then '索引「%s」' else '資料表「%s」' end, c.relname),
       pg_get_userbyid(o.owner), current_user::text
from pg_class c
cross join lateral (select case when c.relkind = 'i' then (select t.relowner from pg_index i
                    join pg_class t on t.oid = i.indrelid where i.indexrelid = c.oid) else c.relowner end owner) o
where c.oid = any(?::oid[]) and not pg_has_role(current_user, o.owner, 'MEMBER')
order by c.oid;
