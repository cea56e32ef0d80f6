#pragma once
// Reads rows straight from the pages of a damaged database file. Nothing of
// the file's b-trees is trusted: every page is checked before it is used,
// a tree is followed only as far as its pages hold together, and the leaf
// pages that no readable tree reaches any more (the children of a damaged
// root or inner page) are given back to the damaged table whose rows they
// look like. Works on a file no engine can open (header, schema page or
// length damaged).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <map>
#include <memory>
#include <vector>

namespace db::pages {

// One row of the schema table (sqlite_master).
struct SchemaEntry {
    QString type;
    QString name;
    QString tableName;
    qint64 rootPage = 0;
    QString sql;
};

// What the caller knows of a table's columns.
struct TableShape {
    QString name;
    qint64 rootPage = 0;     // 0 when the root is not known
    int columns = 0;
    int rowidColumn = -1;    // an INTEGER PRIMARY KEY: stored as the row id
    QString affinities;      // one of "itrnb" per column
};

struct IndexShape {
    QString table;
    qint64 rootPage = 0;
    bool partial = false;      // a partial index does not count every row
    std::vector<int> columns;  // the table's columns it holds, in its order; -1 for an expression
};

struct Row {
    qint64 rowid = 0;
    QVariantList values;
};

struct TableRows {
    std::vector<Row> rows;
    // Some of the table's pages or cells could not be read.
    bool damaged = false;
    // Entries of an intact index of the table (its row count before the
    // damage); -1 when no index of it could be read whole.
    qint64 countedTotal = -1;
};

class PageFile {
public:
    explicit PageFile(const QString &file);
    ~PageFile();
    PageFile(const PageFile &) = delete;
    PageFile &operator=(const PageFile &) = delete;

    bool isOpen() const { return m_size > 0; }
    bool headerValid() const { return m_headerValid; }
    int pageSize() const { return m_pageSize; }
    qint64 pageCount() const { return m_pageCount; }

    // The schema rows that can still be read; *complete is false when part
    // of the schema table was lost.
    std::vector<SchemaEntry> schema(bool *complete);
    // True when the page could be the root of a table of this many columns.
    bool looksLikeTableRoot(qint64 page, int columns);
    bool looksLikeIndexRoot(qint64 page);

    // Every damaged table's rows, and those of the intact ones too when
    // `keepIntactRows` (when no engine can read the file). Call once, after
    // schema().
    std::map<QString, TableRows> recover(const std::vector<TableShape> &tables,
                                         const std::vector<IndexShape> &indexes, bool keepIntactRows);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    qint64 m_size = 0;
    bool m_headerValid = false;
    int m_pageSize = 0;
    qint64 m_pageCount = 0;
};

} // namespace db::pages
