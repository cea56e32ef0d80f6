/*
 * Reads an SQLite database file page by page, without the engine, and gathers the rows that a
 * damaged file still holds. The constructor maps the file and settles page size and encoding,
 * schema() reads the tree on page 1, and recover() walks the given tables, then their indexes, and
 * last the pages nothing reached, which it matches to damaged tables by their rows. These walks
 * share one set of marks for pages already taken, so no page is walked twice. The marks are never
 * cleared: a root page has to be probed before recover() takes it, and a second pass needs a new
 * object.
 */
#include "platform/db/file/page_recovery.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>

namespace db::pages {

namespace {

constexpr qint64 kMinRowid = std::numeric_limits<qint64>::min();
constexpr qint64 kMaxRowid = std::numeric_limits<qint64>::max();
// Bounds both the recursion down a tree and the climb to a parent page in recover(), so page links
// that form a loop or a long false chain come to an end.
constexpr int kMaxDepth = 40;

// The values are the type byte that starts a b-tree page, so they are compared with the file's
// bytes directly and must not be renumbered.
enum PageType { kIndexInner = 2, kTableInner = 5, kIndexLeaf = 10, kTableLeaf = 13 };

// Numbers in the file are stored high byte first, whatever the machine's own order is.
quint32 get16(const uchar *p) { return (quint32(p[0]) << 8) | p[1]; }
quint32 get32(const uchar *p) { return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3]; }

// A variable-length integer; 0 when it runs past `end`.
int getVarint(const uchar *p, const uchar *end, quint64 *v)
{
    // Seven bits come from each byte while its high bit says that more follow. The return value is
    // the number of bytes used: 0x81 0x00 gives (1 << 7) | 0 = 128 and returns 2.
    quint64 r = 0;
    for (int i = 0; i < 9; ++i) {
        if (p + i >= end)
            return 0;
        // The ninth byte has no continuation bit and gives all its eight bits: 8 * 7 + 8 = 64.
        if (i == 8) {
            *v = (r << 8) | p[i];
            return 9;
        }
        r = (r << 7) | (p[i] & 0x7F);
        if (!(p[i] & 0x80)) {
            *v = r;
            return i + 1;
        }
    }
    return 0;
}

// Open below and closed above, because the key in an inner cell is the highest row id its left
// child may hold.
struct Hole {
    qint64 lo;  // rows with lo < rowid <= hi were under a page that is gone
    qint64 hi;
};

// What a walk of one table's pages found: its rows, the ranges of row
// numbers under pages that are gone, and whether any page was damaged.
struct TableFound {
    std::vector<Row> rows;
    std::vector<Hole> holes;
    bool damaged = false;
};

// A b-tree page header as Impl::head() checked it. The contents count only when head() returned
// true, as it fills them before the cell positions are checked. `page` points into the mapped file
// and is valid no longer than the PageFile.
struct Head {
    int type = 0;
    int offset = 0;  // 100 on page 1
    int cells = 0;
    quint32 right = 0;
    const uchar *page = nullptr;
    // The two-byte cell pointers follow the header, which is 12 bytes on inner pages and 8 on
    // leaves. Cell 3 of a leaf on page 1 has its pointer at 100 + 8 + 2 * 3 = 114.
    int cellAt(int i) const { return int(get16(page + offset + ((type == kTableInner || type == kIndexInner) ? 12 : 8) + 2 * i)); }
};

bool fitsAffinity(const QVariant &v, QChar affinity)
{
    // NULL passes for every kind of column; a row id column is stored that way as well, its value
    // being the cell's key.
    if (v.isNull())
        return true;
    const int t = v.metaType().id();
    const bool isInt = t == QMetaType::LongLong;
    const bool isReal = t == QMetaType::Double;
    const bool isText = t == QMetaType::QString;
    switch (affinity.unicode()) {
    case 'i':
    case 'r':
    case 'n':
        if (isText) {
            const QString text = v.toString();
            bool ok = false;
            text.toDouble(&ok);
            // A number would have been stored as one.
            return !ok || !std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
        }
        return true;
    case 't': return !isInt && !isReal;
    default: return true;
    }
}

// A row the engine could have written into this table: as many values as
// it has columns, each of a kind its column keeps. Bytes of a torn page
// that happen to parse as a record seldom pass.
bool fitsTable(const Row &r, const TableShape &t)
{
    // The width is compared first because the loop indexes the values by column. A column without
    // a recorded affinity counts as 'b', which accepts any value.
    if (r.values.size() != t.columns)
        return false;
    for (int c = 0; c < t.columns; ++c)
        if (!fitsAffinity(r.values[c], c < t.affinities.size() ? t.affinities[c] : QChar('b')))
            return false;
    return true;
}

} // namespace

struct PageFile::Impl {
    QFile file;
    // The mapping belongs to `file` and goes with it; page() and Head hand out pointers into it.
    const uchar *base = nullptr;
    qint64 size = 0;
    int pageSize = 0;
    // The page size less the bytes reserved at the end of each page. Cell and overflow sizes are
    // worked out from this, not from pageSize.
    int usable = 0;
    qint64 pageCount = 0;
    // 1 is UTF-8, 2 is UTF-16 low byte first, 3 is UTF-16 high byte first.
    int encoding = 1;
    bool headerValid = false;
    // Indexed by page number, so entry 0 stands for no page. A page is marked once its content has
    // been accepted; a rejected one stays unmarked and can be tried again as an orphan.
    std::vector<char> used;      // pages a tree walk has taken
    std::vector<Hole> schemaHoles;
    bool schemaRead = false;

    const uchar *page(qint64 n) const
    {
        // Pages are numbered from 1: with 4096-byte pages, page 3 starts at byte 8192. Page 0 and
        // numbers past the end give null, which is how a broken overflow chain is noticed.
        if (n < 1 || n > pageCount)
            return nullptr;
        return base + (n - 1) * pageSize;
    }

    bool head(qint64 n, Head &h) const
    {
        // Accepts a page only when its type, cell count, content start, cell pointers and right
        // child agree with each other. The walks use it as a check, the page size guess and the
        // orphan search as a test of whether unknown bytes are a b-tree page at all.
        const uchar *p = page(n);
        if (!p)
            return false;
        // Page 1 begins with the 100-byte file header. Cell pointers still count from the start of
        // the page, so only the page header is shifted.
        const int off = n == 1 ? 100 : 0;
        const int type = p[off];
        if (type != kIndexInner && type != kTableInner && type != kIndexLeaf && type != kTableLeaf)
            return false;
        const bool inner = type == kIndexInner || type == kTableInner;
        const int hdr = inner ? 12 : 8;
        const int cells = int(get16(p + off + 3));
        // Two bytes cannot hold 65536, so that start of the content area is stored as 0.
        int content = int(get16(p + off + 5));
        if (content == 0)
            content = 65536;
        const int pointersEnd = off + hdr + 2 * cells;
        if (pointersEnd > usable)
            return false;
        // A page without cells passes whatever its content start says, since nothing is read from
        // there; an empty table's root is such a page.
        if (cells > 0 && (content < pointersEnd || content >= usable))
            return false;
        h.type = type;
        h.offset = off;
        h.cells = cells;
        h.page = p;
        // An inner cell holds at least a child page number and a key.
        const int last = inner ? usable - 5 : usable - 1;
        for (int i = 0; i < cells; ++i) {
            const int at = h.cellAt(i);
            if (at < content || at > last)
                return false;
        }
        h.right = inner ? get32(p + off + 8) : 0;
        if (inner && (h.right < 1 || h.right > pageCount))
            return false;
        return true;
    }

    QString text(const uchar *p, int n) const
    {
        // Malformed UTF-8 gives a null string, which decode() takes as proof that the bytes are no
        // record. The UTF-16 branch makes no such check and drops an odd last byte.
        if (encoding == 1) {
            QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString s = dec(QByteArrayView(reinterpret_cast<const char *>(p), n));
            return dec.hasError() ? QString() : s;
        }
        QString s(n / 2, Qt::Uninitialized);
        for (int i = 0; i < n / 2; ++i) {
            const uchar a = p[2 * i];
            const uchar b = p[2 * i + 1];
            s[i] = QChar(encoding == 2 ? ushort(a | (b << 8)) : ushort((a << 8) | b));
        }
        return s;
    }

    // A record's values; false when the bytes do not form a record.
    bool decode(const QByteArray &payload, QVariantList &out) const
    {
        // A record is a header (its own length, then one type number per value) followed by the
        // values. The bytes 03 01 0F 07 41 have a 3-byte header with types 1 and 15: a one-byte
        // integer 7, then text of (15 - 12) / 2 = 1 byte, "A".
        const auto *p = reinterpret_cast<const uchar *>(payload.constData());
        const uchar *end = p + payload.size();
        quint64 hsize = 0;
        int n = getVarint(p, end, &hsize);
        // The header length counts its own bytes, so it can be neither shorter than them nor
        // longer than the payload.
        if (n == 0 || hsize < quint64(n) || hsize > quint64(payload.size()))
            return false;
        const uchar *t = p + n;
        const uchar *tEnd = p + hsize;
        const uchar *data = tEnd;
        out.clear();
        while (t < tEnd) {
            quint64 st = 0;
            const int k = getVarint(t, tEnd, &st);
            if (k == 0)
                return false;
            t += k;
            qint64 len = 0;
            // Types 0, 8 and 9 carry their value in the type number and take no data bytes. Types
            // 10 and 11 are not used in stored records, so meeting one means these bytes are
            // something else.
            if (st == 0 || st == 8 || st == 9)
                len = 0;
            else if (st <= 4)
                len = qint64(st);
            else if (st == 5)
                len = 6;
            else if (st == 6 || st == 7)
                len = 8;
            else if (st == 10 || st == 11)
                return false;
            else
                len = qint64((st - 12) / 2);
            // Compared with the bytes left rather than by adding to `data`, as a damaged type
            // number can ask for a length far beyond the mapping.
            if (len > end - data)
                return false;
            if (st == 0) {
                out << QVariant();
            } else if (st <= 6) {
                // Starts from all ones when the first byte is negative, so that short integers
                // keep their sign: FF FE becomes -2, not 65534.
                qint64 v = (data[0] & 0x80) ? -1 : 0;
                for (qint64 i = 0; i < len; ++i)
                    v = qint64((quint64(v) << 8) | data[i]);
                out << QVariant(v);
            } else if (st == 7) {
                quint64 bits = 0;
                for (int i = 0; i < 8; ++i)
                    bits = (bits << 8) | data[i];
                double d;
                std::memcpy(&d, &bits, sizeof d);
                out << QVariant(d);
            } else if (st == 8 || st == 9) {
                out << QVariant(qint64(st - 8));
            } else if (st % 2 == 0) {
                out << QVariant(QByteArray(reinterpret_cast<const char *>(data), int(len)));
            } else {
                QString s = text(data, int(len));
                if (s.isNull() && len > 0)
                    return false;
                // Keeps empty text apart from SQL NULL, which goes out as an invalid QVariant.
                if (s.isNull())
                    s = QStringLiteral("");
                out << QVariant(s);
            }
            data += len;
        }
        // The values must use up the payload exactly. Bytes left over mean the header did not
        // describe this data, and the record is refused.
        return t == tEnd && data == end;
    }

    // The payload of a table-leaf cell with its overflow pages; false when
    // any part of it is out of place.
    bool leafCell(const Head &h, int i, qint64 &rowid, QByteArray &payload, std::vector<qint64> &overflow) const
    {
        // A table leaf cell is the payload size, the row id and the payload. `overflow` is handed
        // back unmarked, so the caller can take those pages once the whole record has proved
        // readable.
        const uchar *c = h.page + h.cellAt(i);
        const uchar *end = h.page + usable;
        quint64 size = 0;
        quint64 key = 0;
        const int n1 = getVarint(c, end, &size);
        if (n1 == 0)
            return false;
        const int n2 = getVarint(c + n1, end, &key);
        if (n2 == 0)
            return false;
        rowid = qint64(key);
        return readPayload(c + n1 + n2, end, size, usable - 35, payload, overflow);
    }

    // The payload of an index cell (its key values, then the row id).
    bool indexCell(const Head &h, int i, QByteArray &payload, std::vector<qint64> &overflow) const
    {
        // An inner index cell has a four-byte child page number ahead of its entry. With 4096
        // usable bytes an entry keeps at most 4084 * 64 / 255 - 23 = 1002 bytes on its own page.
        const uchar *c = h.page + h.cellAt(i) + (h.type == kIndexInner ? 4 : 0);
        const uchar *end = h.page + usable;
        quint64 size = 0;
        const int n = c < end ? getVarint(c, end, &size) : 0;
        return n > 0 && readPayload(c + n, end, size, ((usable - 12) * 64 / 255) - 23, payload, overflow);
    }

    // A cell's payload: the part on the page and its overflow pages.
    bool readPayload(const uchar *body, const uchar *end, quint64 size, qint64 maxLocal, QByteArray &payload,
                     std::vector<qint64> &overflow) const
    {
        // Refuses an absurd size before it reaches the signed arithmetic, the casts to int and the
        // memory for the payload.
        if (size > 1000000000ULL)
            return false;
        qint64 local = qint64(size);
        if (qint64(size) > maxLocal) {
            // How much of a long payload stays on the page has to match the engine's rule, or the
            // overflow page number is read from the wrong place. With 4096 usable bytes m is 489:
            // a row of 5000 bytes gives k = 489 + 4511 % 4092 = 908, which fits, and the other
            // 4092 fill one overflow page. A row of 4500 gives k = 4500, over the limit of 4061,
            // so 489 bytes stay.
            const qint64 m = ((usable - 12) * 32 / 255) - 23;
            const qint64 k = m + ((qint64(size) - m) % (usable - 4));
            local = k <= maxLocal ? k : m;
        }
        const bool spills = local < qint64(size);
        if (body + local + (spills ? 4 : 0) > end)
            return false;
        payload = QByteArray(reinterpret_cast<const char *>(body), int(local));
        overflow.clear();
        if (!spills)
            return true;
        qint64 remaining = qint64(size) - local;
        quint32 next = get32(body + local);
        while (remaining > 0) {
            // A chain that ends early reaches page 0 and fails here, as does one that leaves the
            // file, enters a page already taken or returns to itself. The null test must come
            // first, as it keeps `next` within `used`.
            const uchar *o = page(next);
            if (!o || used[size_t(next)] || qint64(overflow.size()) > pageCount
                || std::find(overflow.begin(), overflow.end(), qint64(next)) != overflow.end())
                return false;
            overflow.push_back(next);
            // An overflow page starts with the number of the next one, which leaves usable - 4
            // bytes for content.
            const qint64 take = std::min<qint64>(remaining, usable - 4);
            payload.append(reinterpret_cast<const char *>(o + 4), int(take));
            remaining -= take;
            next = get32(o);
        }
        // The last page must name no successor; a chain longer than its payload belongs to
        // something else.
        return next == 0;
    }

    void walkTable(qint64 pg, qint64 lo, qint64 hi, int depth, TableFound &w)
    {
        // Collects the rows under `pg` that lie in lo < rowid <= hi. A page that cannot be used
        // becomes a hole of exactly that range, and the caller goes on with its siblings, so one
        // bad page costs its own subtree only.
        Head h;
        // The range test comes before `used` is indexed. The mark also stops a link back to an
        // ancestor or to a page another tree holds.
        if (depth > kMaxDepth || pg < 1 || pg > pageCount || used[size_t(pg)] || !head(pg, h)
            || (h.type != kTableInner && h.type != kTableLeaf)) {
            w.holes.push_back({lo, hi});
            w.damaged = true;
            return;
        }
        if (h.type == kTableInner) {
            // Children and keys first: a page whose keys are out of order
            // is not trusted at all.
            std::vector<std::pair<qint64, qint64>> children;
            qint64 prev = lo;
            const uchar *end = h.page + usable;
            for (int i = 0; i < h.cells; ++i) {
                const uchar *c = h.page + h.cellAt(i);
                if (c + 5 > end) {
                    w.holes.push_back({lo, hi});
                    w.damaged = true;
                    return;
                }
                quint64 key = 0;
                const quint32 child = get32(c);
                // Keys must rise strictly above `lo` and stay within `hi`, which also catches a
                // page from another part of the tree.
                if (getVarint(c + 4, end, &key) == 0 || child < 1 || child > pageCount || qint64(key) <= prev
                    || qint64(key) > hi) {
                    w.holes.push_back({lo, hi});
                    w.damaged = true;
                    return;
                }
                children.emplace_back(child, qint64(key));
                prev = qint64(key);
            }
            // Marked only after its cells have passed. A page rejected above stays free, so its
            // children can still be found as orphans in recover().
            used[size_t(pg)] = 1;
            prev = lo;
            for (const auto &[child, key] : children) {
                // Each child gets the range between neighbouring keys. With keys 10 and 20 in the
                // range 0 to 100, the children cover 1..10 and 11..20, and the right child
                // 21..100.
                walkTable(child, prev, key, depth + 1, w);
                prev = key;
            }
            walkTable(h.right, prev, hi, depth + 1, w);
            return;
        }
        used[size_t(pg)] = 1;
        std::vector<qint64> overflow;
        for (int i = 0; i < h.cells; ++i) {
            Row r;
            QByteArray payload;
            // A bad cell on a leaf loses that one row: the table counts as damaged, but no hole is
            // recorded and the other cells are still read.
            if (!leafCell(h, i, r.rowid, payload, overflow) || r.rowid <= lo || r.rowid > hi
                || !decode(payload, r.values)) {
                w.damaged = true;
                continue;
            }
            // Taken only now that the record has decoded, so that a false cell cannot lock away
            // pages that belong to another row.
            for (qint64 o : overflow)
                used[size_t(o)] = 1;
            w.rows.push_back(std::move(r));
        }
    }

    // Entries of an index b-tree; false when any of its pages is unreadable.
    // With `entries`, each readable entry's key values by its row id.
    bool walkIndex(qint64 pg, int depth, qint64 &count, std::map<qint64, QVariantList> *entries)
    {
        // Goes on past unreadable children, so after a false return `count` and `entries` cover
        // just the part that could be read.
        Head h;
        if (depth > kMaxDepth || pg < 1 || pg > pageCount || used[size_t(pg)] || !head(pg, h)
            || (h.type != kIndexInner && h.type != kIndexLeaf))
            return false;
        used[size_t(pg)] = 1;
        // Inner pages count too: in an index their cells are entries of their own, unlike the bare
        // keys of a table's inner pages.
        count += h.cells;
        if (entries) {
            QByteArray payload;
            std::vector<qint64> overflow;
            QVariantList values;
            for (int i = 0; i < h.cells; ++i) {
                // An entry that cannot be read, or whose last value is no integer row id, is left
                // out of `entries`, yet it stays in `count` and does not make the result false.
                if (!indexCell(h, i, payload, overflow) || !decode(payload, values) || values.isEmpty()
                    || values.last().metaType().id() != QMetaType::LongLong)
                    continue;
                // Taking the row id off the end leaves values that line up with the index's
                // columns, as recover() compares them.
                const qint64 rowid = values.takeLast().toLongLong();
                (*entries)[rowid] = values;
            }
        }
        if (h.type == kIndexLeaf)
            return true;
        bool ok = true;
        // The call stands left of && so that the remaining children are still walked after one has
        // failed.
        for (int i = 0; i < h.cells; ++i)
            ok = walkIndex(get32(h.page + h.cellAt(i)), depth + 1, count, entries) && ok;
        return walkIndex(h.right, depth + 1, count, entries) && ok;
    }

    std::set<qint64> freePages() const
    {
        // Free pages may still hold rows that were deleted, and recover() must not bring those
        // back. Without a valid header the start of the list cannot be relied on, and the set
        // stays empty.
        std::set<qint64> free;
        if (pageCount < 1 || !headerValid)
            return free;
        quint32 trunk = get32(base + 32);
        // Each trunk page holds the next trunk's number, a count and that many free page numbers.
        // A trunk met twice ends the walk, so a list that loops cannot hang it.
        for (qint64 steps = 0; trunk && steps < pageCount; ++steps) {
            const uchar *p = page(trunk);
            if (!p || free.count(trunk))
                break;
            free.insert(trunk);
            const quint32 n = get32(p + 4);
            // A count larger than the page has room for (1022 with 4096 usable bytes) ends the
            // list here; what was gathered so far is kept.
            if (n > quint32(usable / 4 - 2))
                break;
            for (quint32 i = 0; i < n; ++i)
                free.insert(get32(p + 8 + 4 * i));
            trunk = get32(p);
        }
        return free;
    }

    static bool schemaRow(const Row &r, SchemaEntry &e)
    {
        // Strict on purpose, as schema() also uses it to recognise stray schema pages among those
        // of other tables. The page number may be NULL, as for a view, and then becomes 0; the SQL
        // may be NULL, as for an automatic index.
        const QVariantList &v = r.values;
        if (v.size() != 5)
            return false;
        const QString type = v[0].toString();
        if (v[0].metaType().id() != QMetaType::QString
            || !QStringList{"table", "index", "view", "trigger"}.contains(type)
            || v[1].metaType().id() != QMetaType::QString || v[2].metaType().id() != QMetaType::QString)
            return false;
        if (!v[3].isNull() && v[3].metaType().id() != QMetaType::LongLong)
            return false;
        if (!v[4].isNull() && !v[4].toString().startsWith(QLatin1String("CREATE "), Qt::CaseInsensitive))
            return false;
        e = SchemaEntry{type, v[1].toString(), v[2].toString(), v[3].toLongLong(), v[4].toString()};
        return true;
    }
};

PageFile::PageFile(const QString &file) : d(std::make_unique<Impl>())
{
    d->file.setFileName(file);
    // When opening or mapping fails, or the file is too short, `base` stays null and the page
    // count stays 0.
    if (!d->file.open(QIODevice::ReadOnly) || d->file.size() < 512)
        return;
    d->size = d->file.size();
    d->base = d->file.map(0, d->size);
    if (!d->base)
        return;
    const uchar *h = d->base;
    // A page size of 65536 does not fit two bytes and is stored as 1.
    int ps = int(get16(h + 16));
    if (ps == 1)
        ps = 65536;
    // The 16 bytes compared include the literal's closing zero, which is part of the file's
    // signature.
    const bool magic = std::memcmp(h, "SQLite format 3", 16) == 0;
    const bool sizeOk = ps >= 512 && ps <= 65536 && (ps & (ps - 1)) == 0;
    // Byte 20 is the space reserved at the end of each page. The engine needs at least 480 usable
    // bytes, so less than that means a damaged header.
    m_headerValid = magic && sizeOk && ps - h[20] >= 480;
    if (m_headerValid) {
        d->pageSize = ps;
        d->usable = ps - h[20];
        const quint32 enc = get32(h + 56);
        d->encoding = enc >= 1 && enc <= 3 ? int(enc) : 1;
    } else {
        // The page size under which b-tree pages are both many and dense:
        // a smaller size finds the same pages among more places, a larger
        // one only every second or fourth of them.
        double best = -1;
        for (int size = 512; size <= 65536; size *= 2) {
            d->pageSize = size;
            // Without a header the reserved space is unknown and taken as none.
            d->usable = size;
            d->pageCount = d->size / size;
            double good = 0;
            Head hd;
            for (qint64 n = 2; n <= d->pageCount; ++n)
                good += d->head(n, hd) ? 1 : 0;
            // For 1024 pages of 4096 bytes, all b-tree pages, the right size scores 1023 * 1023 *
            // 4096, about 4.29 thousand million. At 8192 only 511 are met, which scores about
            // half; a smaller size that finds the same pages loses by its smaller factor.
            const double score = good * good * size;
            if (score > best) {
                best = score;
                ps = size;
            }
        }
        d->pageSize = ps;
        d->usable = ps;
    }
    // Rounded down, so a page cut short at the end of the file is never read.
    d->pageCount = d->size / d->pageSize;
    d->used.assign(size_t(d->pageCount + 1), 0);
    d->headerValid = m_headerValid;
    m_size = d->size;
    m_pageSize = d->pageSize;
    m_pageCount = d->pageCount;
}

PageFile::~PageFile() = default;

std::vector<SchemaEntry> PageFile::schema(bool *complete)
{
    std::vector<SchemaEntry> out;
    if (!isOpen()) {
        *complete = false;
        return out;
    }
    // Gives the entries reached from page 1 and, if anything there was wrong, those found on stray
    // leaves. `complete` stays false after such a search even when it finds entries, since nothing
    // shows that it found them all.
    TableFound w;
    d->walkTable(1, kMinRowid, kMaxRowid, 0, w);
    std::set<QString> names;
    bool ok = !w.damaged;
    for (const Row &r : w.rows) {
        SchemaEntry e;
        // Names are compared without case, as the engine does, and the first entry of a name wins.
        if (Impl::schemaRow(r, e) && names.insert(e.name.toLower()).second)
            out.push_back(e);
        else
            ok = false;
    }
    if (!ok) {
        // The rest of the schema may sit on leaf pages the damaged part no
        // longer reaches; its rows have a shape nothing else has.
        Head h;
        for (qint64 n = 2; n <= d->pageCount; ++n) {
            if (d->used[size_t(n)] || !d->head(n, h) || h.type != kTableLeaf)
                continue;
            std::vector<SchemaEntry> found;
            std::vector<qint64> overflow;
            std::vector<qint64> allOverflow;
            // Every cell must be a schema row for the page to count, and an empty leaf proves
            // nothing.
            bool all = h.cells > 0;
            for (int i = 0; i < h.cells && all; ++i) {
                Row r;
                QByteArray payload;
                SchemaEntry e;
                all = d->leafCell(h, i, r.rowid, payload, overflow) && d->decode(payload, r.values)
                      && Impl::schemaRow(r, e);
                if (all) {
                    found.push_back(e);
                    allOverflow.insert(allOverflow.end(), overflow.begin(), overflow.end());
                }
            }
            if (!all)
                continue;
            // Marks the page and its overflow pages, so that recover() does not later offer them
            // as rows of some table.
            d->used[size_t(n)] = 1;
            for (qint64 o : allOverflow)
                d->used[size_t(o)] = 1;
            for (const SchemaEntry &e : found)
                if (names.insert(e.name.toLower()).second)
                    out.push_back(e);
        }
    }
    *complete = ok;
    return out;
}

bool PageFile::looksLikeTableRoot(qint64 page, int columns)
{
    // A plausibility test that marks nothing. An inner page passes by its type alone and an empty
    // leaf passes as an empty table; otherwise the first row must have the expected number of
    // columns. Page 1 is refused, being the schema's own root.
    Head h;
    if (!isOpen() || page < 2 || page > d->pageCount || d->used[size_t(page)] || !d->head(page, h))
        return false;
    if (h.type == kTableInner)
        return true;
    if (h.type != kTableLeaf)
        return false;
    if (h.cells == 0)
        return true;
    qint64 rowid = 0;
    QByteArray payload;
    std::vector<qint64> overflow;
    QVariantList values;
    return d->leafCell(h, 0, rowid, payload, overflow) && d->decode(payload, values) && values.size() == columns;
}

bool PageFile::looksLikeIndexRoot(qint64 page)
{
    Head h;
    return isOpen() && page >= 2 && page <= d->pageCount && !d->used[size_t(page)] && d->head(page, h)
           && (h.type == kIndexInner || h.type == kIndexLeaf);
}

std::map<QString, TableRows> PageFile::recover(const std::vector<TableShape> &tables,
                                               const std::vector<IndexShape> &indexes, bool keepIntactRows)
{
    // The order matters: the table trees first, so their pages are marked and their gaps known;
    // then the indexes, which tell what rows belonged; then the pages left over.
    std::map<QString, TableRows> out;
    std::map<QString, std::vector<Hole>> holes;
    std::map<QString, std::set<qint64>> seen;
    for (const TableShape &t : tables) {
        TableRows &r = out[t.name];
        // Without a root nothing is known of the rows, so the whole range becomes a gap and no
        // orphan's row ids speak against this table.
        if (!isOpen() || t.rootPage < 1) {
            r.damaged = true;
            holes[t.name].push_back({kMinRowid, kMaxRowid});
            continue;
        }
        TableFound w;
        // Done for tables whose rows are not wanted as well, as it marks their pages and keeps
        // them out of the orphan search.
        d->walkTable(t.rootPage, kMinRowid, kMaxRowid, 0, w);
        r.damaged = w.damaged;
        if (!w.damaged && !keepIntactRows)
            continue;  // the engine copies it; one table's rows in memory at a time
        for (Row &row : w.rows) {
            if (!fitsTable(row, t))
                r.damaged = true;
            else if (seen[t.name].insert(row.rowid).second)
                r.rows.push_back(std::move(row));
        }
        holes[t.name] = w.holes;
    }
    if (!isOpen())
        return out;
    // The indexes of a damaged table tell which rows were its own: an entry
    // holds the row id and the row's values in the indexed columns.
    struct Member {
        std::vector<int> columns;
        std::map<qint64, QVariantList> entries;
        bool whole = false;  // every page of the index was read
    };
    std::map<QString, std::vector<Member>> members;
    for (const IndexShape &ix : indexes) {
        auto it = out.find(ix.table);
        if (it == out.end() || ix.rootPage < 1)
            continue;
        Member m{ix.columns, {}, false};
        // A negative column number has no table column to compare with; such an index is still
        // walked for its count and its page marks.
        const bool collect = it->second.damaged && !ix.columns.empty()
                             && std::none_of(ix.columns.begin(), ix.columns.end(), [](int c) { return c < 0; });
        qint64 count = 0;
        const bool whole = d->walkIndex(ix.rootPage, 0, count, collect ? &m.entries : nullptr);
        m.whole = whole;
        // An index that is not partial has one entry per row, so a full walk tells how many rows
        // the table had. The largest count among its indexes is kept.
        if (whole && !ix.partial)
            it->second.countedTotal = std::max(it->second.countedTotal, count);
        if (collect && !m.entries.empty())
            members[ix.table].push_back(std::move(m));
    }
    // Pages no tree reaches any more, grouped under the highest of them.
    const std::set<qint64> free = d->freePages();
    std::map<qint64, qint64> parent;
    std::vector<qint64> orphans;
    Head h;
    for (qint64 n = 1; n <= d->pageCount; ++n) {
        if (d->used[size_t(n)] || free.count(n) || !d->head(n, h) || (h.type != kTableInner && h.type != kTableLeaf))
            continue;
        orphans.push_back(n);
        if (h.type == kTableInner) {
            // One round more than there are cells, for the right child. The first page to claim a
            // child becomes its parent, and a page naming itself is ignored.
            for (int i = 0; i <= h.cells; ++i) {
                const qint64 child = i < h.cells ? get32(h.page + h.cellAt(i)) : h.right;
                if (child != n && !parent.count(child))
                    parent[child] = n;
            }
        }
    }
    std::vector<qint64> roots;
    for (qint64 n : orphans) {
        qint64 top = n;
        for (int steps = 0; parent.count(top) && steps < kMaxDepth; ++steps)
            top = parent[top];
        if (std::find(roots.begin(), roots.end(), top) == roots.end())
            roots.push_back(top);
    }
    // Each group from its highest page; then any page left over (under an
    // inner page that is itself unreadable) on its own.
    for (qint64 n : orphans)
        roots.push_back(n);
    for (qint64 root : roots) {
        // Pages already reached from a higher root are passed over, so the second listing of the
        // orphans costs nothing for them.
        if (d->used[size_t(root)])
            continue;
        TableFound w;
        d->walkTable(root, kMinRowid, kMaxRowid, 0, w);
        if (w.rows.empty())
            continue;
        // The damaged table whose rows these look like: the same number of
        // columns, row ids inside one of its gaps, values of its kinds.
        const TableShape *best = nullptr;
        double bestScore = -1;
        bool tie = false;
        // Only damaged tables compete, each scored by how well the group's rows agree with its
        // indexes, its gaps and its column kinds.
        for (const TableShape &t : tables) {
            if (!out[t.name].damaged)
                continue;
            qint64 sameWidth = 0;
            qint64 fits = 0;
            qint64 values = 0;
            qint64 inGap = 0;
            qint64 indexed = 0;
            qint64 checked = 0;
            qint64 wholeIndexed = 0;
            qint64 wholeChecked = 0;
            const auto &known = members[t.name];
            for (const Row &r : w.rows) {
                if (r.values.size() != t.columns)
                    continue;
                ++sameWidth;
                for (int c = 0; c < t.columns; ++c, ++values)
                    fits += fitsAffinity(r.values[c], c < t.affinities.size() ? t.affinities[c] : QChar('b')) ? 1 : 0;
                for (const Hole &g : holes[t.name])
                    if (r.rowid > g.lo && r.rowid <= g.hi) {
                        ++inGap;
                        break;
                    }
                for (const Member &m : known) {
                    ++checked;
                    wholeChecked += m.whole ? 1 : 0;
                    auto e = m.entries.find(r.rowid);
                    if (e == m.entries.end() || e->second.size() != qsizetype(m.columns.size()))
                        continue;
                    bool same = true;
                    for (size_t k = 0; k < m.columns.size() && same; ++k) {
                        // The engine stores NULL in the record for a column that stands for the
                        // row id, while the index holds the real number, so there the row id is
                        // compared instead.
                        const QVariant &v = r.values[m.columns[k]];
                        same = (t.rowidColumn == m.columns[k] ? QVariant(r.rowid) : v) == e->second[qsizetype(k)];
                    }
                    indexed += same ? 1 : 0;
                    wholeIndexed += m.whole && same ? 1 : 0;
                }
            }
            // Nine rows in ten must have the table's width: 18 of 20 pass, 17 do not.
            if (sameWidth * 10 < qint64(w.rows.size()) * 9)
                continue;
            // A whole index of the table that knows none of these rows rules
            // it out; an index that knows them all settles it.
            if (wholeChecked > 0 && wholeIndexed == 0)
                continue;
            // Index agreement weighs up to 4, all rows of the right width lying in gaps 2, and the
            // column kinds up to 1. Ten rows with one index that confirms nine, all in gaps and of
            // fitting kinds, score 3.6 + 2 + 1 = 6.6; a single row outside the gaps makes that
            // 4.6.
            const double score = (checked > 0 ? 4.0 * double(indexed) / double(checked) : 0.0)
                                 + (inGap == sameWidth ? 2.0 : 0.0) + (values ? double(fits) / values : 1.0);
            // The small margin treats scores that differ only by rounding as equal. A clearly
            // better table found later clears an earlier tie.
            if (score > bestScore + 1e-9) {
                bestScore = score;
                best = &t;
                tie = false;
            } else if (score > bestScore - 1e-9) {
                tie = true;
            }
        }
        // Two tables these rows fit equally well: better reported lost than
        // put into the wrong table.
        if (tie)
            continue;
        if (!best)
            continue;  // nobody lost these: old pages, not rows to bring back
        TableRows &r = out[best->name];
        // The group was judged as a whole, so each row is checked once more here; misfits and row
        // ids already present are dropped.
        for (Row &row : w.rows)
            if (fitsTable(row, *best) && seen[best->name].insert(row.rowid).second)
                r.rows.push_back(std::move(row));
    }
    // Rows from orphan groups were added behind those of the tree. The ids are unique within a
    // table, so the sort gives one definite order.
    for (auto &[name, r] : out)
        std::sort(r.rows.begin(), r.rows.end(), [](const Row &a, const Row &b) { return a.rowid < b.rowid; });
    return out;
}

} // namespace db::pages
