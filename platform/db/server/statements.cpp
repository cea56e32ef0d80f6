#include "platform/db/server/statements.h"

#include <algorithm>
#include <array>
#include <functional>

#include "platform/db/db_error.h"
#include "platform/db/lost_connection.h"
#include "platform/db/server/connect.h"
#include "platform/db/server/driver.h"
#include "platform/db/server/round_trips.h"
#include "platform/db/server/readers.h"
#include "platform/db/server/session.h"
#include "platform/db/server/statement_as_sent.h"

namespace db::server {

// libpq takes a statement's description (its values' types) for at most
// about 7,500 values.
constexpr qsizetype kDescribedValues = 7000;

namespace {

bool anyEmptyText(const QVariantList &params)
{
    return std::any_of(params.begin(), params.end(), [](const QVariant &v) {
        return v.metaType().id() == QMetaType::QString && v.toString().isEmpty();
    });
}

// The statement described by the server: which of its values it takes as
// no text. Leaves it prepared as the unnamed statement (`prepared`) unless
// a further question went to the server meanwhile. Throws what `refused`
// makes of a failure.
QList<bool> describe(PGconn *conn, const QByteArray &sent, qsizetype count, QHash<Oid, bool> &textTypes,
                     bool *prepared, const std::function<DbError(const PGresult *)> &refused)
{
    QList<bool> nullWhenEmpty;
    *prepared = false;
    if (count <= kDescribedValues) {
        countSent(2);
        const pq::Result prepare = pq::prepare(conn, "", sent.constData());
        if (!pq::succeeded(prepare.get()))
            throw refused(prepare.get());
        const pq::Result described = pq::describePrepared(conn, "");
        if (!pq::succeeded(described.get()))
            throw refused(described.get());
        bool asked = false;
        for (int i = 0; i < PQnparams(described.get()); ++i)
            nullWhenEmpty << !pq::takesText(PQparamtype(described.get(), i), [&](Oid type) {
                const auto named = textTypes.constFind(type);
                if (named != textTypes.cend())
                    return *named ? QStringLiteral("citext") : QString();
                asked = true;
                countSent(1);
                const QByteArray query = "select " + QByteArray::number(type) + "::oid::regtype::text";
                const pq::Result r = pq::exec(conn, query.constData());
                const QString name = pq::succeeded(r.get()) && PQntuples(r.get()) == 1
                                         ? QString::fromUtf8(PQgetvalue(r.get(), 0, 0))
                                         : QString();
                const bool isText = pq::takesText(name);
                textTypes.insert(type, isText);
                return isText ? QStringLiteral("citext") : QString();
            });
        *prepared = !asked;
    } else {
        // Too many for libpq to take the statement's description: the types
        // are read from the server's list of prepared statements.
        countSent(3);
        const pq::Result prepare = pq::prepare(conn, "marovel_types", sent.constData());
        if (!pq::succeeded(prepare.get()))
            throw refused(prepare.get());
        const pq::Result types = pq::exec(conn,
                                      "select u.t::text from pg_prepared_statements p, "
                                      "unnest(p.parameter_types) with ordinality as u(t, n) "
                                      "where p.name = 'marovel_types' order by u.n");
        const pq::Result gone = pq::exec(conn, "deallocate marovel_types");
        if (!pq::succeeded(types.get()))
            throw refused(types.get());
        for (int i = 0; i < PQntuples(types.get()); ++i)
            nullWhenEmpty << !pq::takesText(QString::fromUtf8(PQgetvalue(types.get(), i, 0)));
    }
    if (nullWhenEmpty.size() != count)
        nullWhenEmpty.clear();
    return nullWhenEmpty;
}

// Sends the savepoint, the statement and its release in one round trip;
// once one fails the server skips the rest. The three results.
std::array<pq::Result, 3> runInSavepoint(PGconn *conn, const QByteArray &sent, const pq::Values &values)
{
    countSent(3);
    const char *const mark = "savepoint marovel_statement";
    const char *const release = "release savepoint marovel_statement";
    std::array<pq::Result, 3> results;
    bool sentAll = PQenterPipelineMode(conn) == 1;
    sentAll = sentAll && PQsendQueryParams(conn, mark, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    sentAll = sentAll
              && PQsendQueryParams(conn, sent.constData(), values.count(), nullptr, values.data(), values.lengths(),
                                   values.formats(), 0)
                     == 1;
    sentAll = sentAll && PQsendQueryParams(conn, release, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    sentAll = sentAll && PQpipelineSync(conn) == 1;
    if (sentAll) {
        // A lost connection ends the reading wherever it stands.
        for (pq::Result &r : results) {
            if (PQstatus(conn) == CONNECTION_BAD)
                break;
            r.reset(pq::nextResult(conn));
            if (!r)
                break;
            // Each statement's results end with none.
            while (PQstatus(conn) != CONNECTION_BAD) {
                PGresult *more = pq::nextResult(conn);
                if (!more)
                    break;
                PQclear(more);
            }
        }
        // The pipeline's end.
        if (results[2] && PQstatus(conn) != CONNECTION_BAD)
            pq::Result(pq::nextResult(conn));
    }
    if (PQpipelineStatus(conn) != PQ_PIPELINE_OFF && PQexitPipelineMode(conn) != 1) {
        // Whatever is left is read off so that nothing stays pending.
        for (int empty = 0; empty < 2 && PQstatus(conn) != CONNECTION_BAD;) {
            PGresult *left = pq::nextResult(conn);
            empty = left ? 0 : empty + 1;
            const bool end = left && PQresultStatus(left) == PGRES_PIPELINE_SYNC;
            PQclear(left);
            if (end)
                break;
        }
        PQexitPipelineMode(conn);
    }
    return results;
}

pq::Result runOnce(Connection &c, const QString &sql, const QVariantList &params, Refusal refusal,
                   pq::Format format);

} // namespace

pq::Result run(Connection &c, const QString &sql, const QVariantList &params, Call call, Refusal refusal,
               pq::Format format)
{
    ServerSession &s = threadSession();
    if (reopenIfGone(s))
        useSessionConnection(c);
    PGconn *before = s.name == c.name() ? s.link.get() : nullptr;
    const bool inTransaction = before && PQtransactionStatus(before) != PQTRANS_IDLE;
    try {
        return runOnce(c, sql, params, refusal, format);
    } catch (const DbError &e) {
        if (!e.isConnectionLost())
            throw;
        if (!runsAgainAfterLoss(call, inTransaction))
            throw lossError(call, e.serverText(), sql);
        // A read changes nothing: once more, on a new connection, silently.
        openSession(s);
        useSessionConnection(c);
        try {
            return runOnce(c, sql, params, refusal, format);
        } catch (const DbError &again) {
            if (again.isConnectionLost())
                throw lossError(call, again.serverText(), sql);
            throw;
        }
    }
}

namespace {

pq::Result runOnce(Connection &c, const QString &sql, const QVariantList &params, Refusal refusal,
                   pq::Format format)
{
    ServerSession &s = threadSession();
    PGconn *conn = s.name == c.name() && !s.lost ? s.link.get() : nullptr;
    // What the server said on its own since the last statement is read
    // first: a session it ended meanwhile (a transaction left idle too long)
    // is then known gone, with the server's reason.
    if (conn)
        takeUnasked(conn);
    // After a lost connection every further statement of a write
    // transaction fails alike: nothing of it is written over a new
    // connection half-way.
    if (!conn || PQstatus(conn) == CONNECTION_BAD) {
        if (s.name == c.name())
            s.lost = true;
        const QString said = conn ? QString(pq::errorOf(conn, nullptr).databaseText()) : QString();
        logError(sql, said.isEmpty() ? connectionLostText() : said, DbError::kConnectionLost);
        throw lostError(said, sql);
    }
    const QString text = statementAsSent(sql, params);
    qsizetype marks = 0;
    const QByteArray sent = pq::numbered(text, &marks);
    if (marks != params.size()) {
        logError(sql, QStringLiteral("Parameter count mismatch"));
        throw DbError(QStringLiteral("Parameter count mismatch"), 0, false, sql);
    }
    auto fail = [&](const PGresult *r) -> DbError {
        DbError e = serverError(pq::errorOf(conn, r), sql);
        if (e.isConnectionLost() || PQstatus(conn) == CONNECTION_BAD) {
            s.lost = true;
            return e.isConnectionLost() ? e : lostError(e.text(), sql);
        }
        return e;
    };
    // Inside a write transaction a refused statement ends the transaction
    // (nothing more of it can be written), unless its caller handles the
    // refusal: that one ran inside a savepoint of its own, which is undone.
    const bool inOwnSavepoint = s.transactions > 0 && refusal == Refusal::Handled;
    // Whether the transaction can go on is the server's to say, after each
    // statement (a savepoint rolled back to lets it go on).
    auto noteState = [&] {
        if (s.transactions > 0)
            s.aborted = PQtransactionStatus(conn) == PQTRANS_INERROR;
    };
    auto refused = [&](const PGresult *r) -> DbError {
        DbError e = fail(r);
        noteState();
        return e;
    };
    auto runPlain = [&](const char *statement) {
        countSent(1);
        return pq::exec(conn, statement);
    };
    // An empty text goes as Null where the server takes no text (a number, a
    // date): which values those are is asked of the statement once.
    QList<bool> nullWhenEmpty;
    bool prepared = false;
    const bool describing = anyEmptyText(params) && !s.nullWhenEmpty.contains(text);
    if (anyEmptyText(params) && !describing)
        nullWhenEmpty = s.nullWhenEmpty.value(text);
    if (describing && inOwnSavepoint) {
        // Asked inside the savepoint: a statement the server refuses to
        // prepare is refused as it would be run, and undone alone.
        const pq::Result mark = runPlain("savepoint marovel_statement");
        if (!pq::succeeded(mark.get()))
            throw fail(mark.get());
        auto undo = [&] {
            runPlain("rollback to savepoint marovel_statement");
            noteState();
        };
        pq::Result r;
        try {
            nullWhenEmpty = describe(conn, sent, params.size(), s.textTypes, &prepared, fail);
            s.nullWhenEmpty.insert(text, nullWhenEmpty);
            const pq::Values values(params, nullWhenEmpty);
            countSent(1);
            r = prepared ? pq::execPrepared(conn, "", values.count(), values.data(), values.lengths(), values.formats())
                         : pq::execParams(conn, sent.constData(), values.count(), values.data(), values.lengths(),
                                          values.formats());
            if (!pq::succeeded(r.get()))
                throw fail(r.get());
        } catch (const DbError &e) {
            if (!e.isConnectionLost())
                undo();
            throw;
        }
        const pq::Result release = runPlain("release savepoint marovel_statement");
        if (!pq::succeeded(release.get()))
            throw fail(release.get());
        return r;
    }
    if (describing) {
        nullWhenEmpty = describe(conn, sent, params.size(), s.textTypes, &prepared, refused);
        s.nullWhenEmpty.insert(text, nullWhenEmpty);
    }
    const pq::Values values(params, nullWhenEmpty);
    if (inOwnSavepoint) {
        std::array<pq::Result, 3> results = runInSavepoint(conn, sent, values);
        if (!pq::succeeded(results[0].get()))
            throw fail(results[0].get());
        if (!pq::succeeded(results[1].get())) {
            DbError e = fail(results[1].get());
            // The savepoint's own undoing went with the failed pipeline:
            // sent now, so the transaction goes on.
            if (!e.isConnectionLost())
                runPlain("rollback to savepoint marovel_statement");
            noteState();
            throw e;
        }
        if (!pq::succeeded(results[2].get()))
            throw fail(results[2].get());
        return std::move(results[1]);
    }
    countSent(1);
    // Without values the statement goes as it stands (it may be several),
    // unless its results are asked for in binary.
    pq::Result r = prepared ? pq::execPrepared(conn, "", values.count(), values.data(), values.lengths(),
                                               values.formats(), format)
                   : params.isEmpty() && format == pq::Format::Text
                       ? pq::exec(conn, sent.constData())
                       : pq::execParams(conn, sent.constData(), values.count(), values.data(), values.lengths(),
                                        values.formats(), format);
    if (!pq::succeeded(r.get()))
        throw refused(r.get());
    noteState();
    return r;
}

} // namespace

QList<bool> nullWhenEmptyValues(ServerReader &reader, const QString &statement, const QVariantList &params)
{
    if (!anyEmptyText(params))
        return {};
    ReaderTypes &types = readerTypes(reader.conninfo);
    const auto known = types.nullWhenEmpty.constFind(statement);
    if (known != types.nullWhenEmpty.cend())
        return *known;
    PGconn *conn = reader.link.get();
    if (!conn)
        return {};
    qsizetype marks = 0;
    const QByteArray sent = pq::numbered(statement, &marks);
    bool prepared = false;
    const QList<bool> nullWhenEmpty = describe(conn, sent, marks, types.textTypes, &prepared, [&](const PGresult *r) {
        return serverError(pq::errorOf(conn, r), statement);
    });
    types.nullWhenEmpty.insert(statement, nullWhenEmpty);
    return nullWhenEmpty;
}


} // namespace db::server
