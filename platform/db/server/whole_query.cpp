#include "platform/db/server/whole_query.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

namespace db::server {

namespace {

const QSqlDriver *wholeDriver();

class WholeResult final : public QSqlResult {
public:
    // The rows are all here; the driver only answers what QSqlQuery asks
    // of one (its size, a clear).
    explicit WholeResult(pq::Result r) : QSqlResult(wholeDriver())
    {
        m_affected = r ? QByteArrayView(PQcmdTuples(r.get())).toInt() : 0;
        const bool rows = r && PQresultStatus(r.get()) == PGRES_TUPLES_OK;
        m_rows = pq::Rows(std::move(r));
        setSelect(rows);
        setActive(true);
        setForwardOnly(true);
        setAt(QSql::BeforeFirstRow);
    }
    // An empty result, as a cleared query holds.
    WholeResult() : QSqlResult(wholeDriver()) { setForwardOnly(true); }

protected:
    QVariant data(int i) override { return m_rows.value(at(), i); }
    bool isNull(int i) override { return m_rows.value(at(), i).isNull(); }
    bool reset(const QString &) override { return false; }
    bool fetch(int i) override
    {
        if (i < 0 || i >= m_rows.count())
            return false;
        setAt(i);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(m_rows.count() - 1); }
    int size() override { return isSelect() ? m_rows.count() : -1; }
    int numRowsAffected() override { return m_affected; }
    QSqlRecord record() const override
    {
        QSqlRecord r;
        for (int c = 0; c < m_rows.columnCount(); ++c)
            r.append(QSqlField(m_rows.names().at(c), m_rows.metaTypeOf(c)));
        return r;
    }

private:
    pq::Rows m_rows;
    int m_affected = 0;
};

// Stands behind every whole result: never open, it sends nothing, so a
// query that would run a statement on it refuses as on a closed database.
class WholeDriver final : public QSqlDriver {
public:
    bool hasFeature(DriverFeature f) const override { return f == QuerySize; }
    bool open(const QString &, const QString &, const QString &, const QString &, int, const QString &) override
    {
        return false;
    }
    void close() override {}
    QSqlResult *createResult() const override { return new WholeResult; }
};

const QSqlDriver *wholeDriver()
{
    // Never deleted: a result may outlive any owner it could be given.
    static const WholeDriver *const driver = new WholeDriver;
    return driver;
}

} // namespace

QSqlQuery wholeQuery(pq::Result result) { return QSqlQuery(new WholeResult(std::move(result))); }

} // namespace db::server
