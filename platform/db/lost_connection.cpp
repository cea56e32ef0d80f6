#include "platform/db/lost_connection.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include "platform/db/db_error.h"
#include "platform/db/connection.h"
#include "platform/db/server/connect.h"
#include "platform/db/server/readers.h"
#include "platform/db/server/session.h"
#include "platform/db/transaction.h"

namespace db {

namespace {

thread_local QStringList t_work;

// The server's reason for ending the session, where the program can say it
// in its own words.
QString reasonOf(const QString &serverText)
{
    if (serverText.contains(QLatin1String("idle-in-transaction")) || serverText.contains(QLatin1String("(25P03)"))) {
        // The bound the work stood under: the program's own, or the longer
        // one work that pauses between its statements lifted it to.
        const int ms = threadSession().idleBoundMs > 0 ? threadSession().idleBoundMs : server::kIdleInTransactionMs;
        const QString bound = ms >= 60000 && ms % 60000 == 0 ? QStringLiteral("%1 分鐘").arg(ms / 60000)
                                                              : QStringLiteral("%1 秒").arg(ms / 1000);
        return QStringLiteral("這部電腦在作業中停頓超過 %1 (程式當住或暫停), 資料庫伺服器因此結束了這次連線。").arg(bound);
    }
    if (serverText.contains(QLatin1String("terminating connection due to administrator command")))
        return QStringLiteral("資料庫伺服器關機或由管理者結束了這次連線。");
    return QString();
}

} // namespace

SessionWork::SessionWork(const QString &work) { t_work << work; }

SessionWork::~SessionWork() { t_work.removeLast(); }

bool SessionWork::any() { return !t_work.isEmpty(); }

QString SessionWork::outermost() { return t_work.value(0); }

bool opensAnewBetweenCalls() { return !writeTransactionOpen() && !SessionWork::any(); }

bool runsAgainAfterLoss(Call call, bool sessionInTransaction)
{
    // Not where the program ended the wait: given up, or the server found
    // silent (a new connection would wait as long again).
    return call == Call::Read && !sessionInTransaction && opensAnewBetweenCalls() && waiting::ended() == WaitEnd::None;
}

QString readLostText() { return QStringLiteral("與資料庫的連線中斷, 資料未能讀取。請再試一次!"); }

DbError lossError(Call call, const QString &serverText, const QString &statement)
{
    // Work the clerk did not ask for let its connection go as it gave way.
    if (waiting::ended() == WaitEnd::Skipped)
        return waitRefusal(WaitEnd::Skipped, ServerEnd::None, statement);
    // Whatever else happened to it, a read the user gave up was given up.
    if (waiting::givenUp() && call == Call::Read && waiting::callOfThisWait() == Call::Read)
        return waitRefusal(WaitEnd::GaveUp, ServerEnd::None, statement);
    QString words;
    int code = DbError::kConnectionLost;
    if (SessionWork::any()) {
        words = QStringLiteral("與資料庫的連線中斷,「%1」未完成, 資料庫的資料維持原狀。請再執行一次「%1」!")
                    .arg(SessionWork::outermost());
    } else if (writeTransactionOpen()) {
        words = connectionLostText();
    } else if (call == Call::Write) {
        // Sent when the connection went: the server may have made it before.
        words = QStringLiteral("與資料庫的連線中斷, 無法確定這項作業是否已寫入資料庫。請重新查詢確認後, 再決定是否重做!");
        code = DbError::kOutcomeUnknown;
    } else {
        words = readLostText();
    }
    const QString reason = reasonOf(serverText);
    if (!reason.isEmpty())
        words += QLatin1Char('\n') + reason;
    if (waiting::ended() == WaitEnd::Silent && code == DbError::kConnectionLost)
        code = DbError::kServerSilent;
    DbError e(words, code, false, statement);
    e.setServerText(serverText);
    return e;
}

} // namespace db

namespace db {

void settleLostCommit(qint64 xid, const DbError &lost)
{
    QString status;
    // A server that said nothing at the commit cannot be asked either.
    if (xid > 0 && lost.nativeCode() != DbError::kServerSilent) {
        QElapsedTimer waited;
        waited.start();
        try {
            for (;;) {
                status = server::transactionStatus(xid);
                if (status != QLatin1String("in progress") || waited.elapsed() >= kBusyTimeoutMs)
                    break;
                QThread::msleep(50);
            }
        } catch (const DbError &) {
            status.clear();
        }
    }
    logError(QStringLiteral("COMMIT"), QStringLiteral("connection lost at commit; the server says the transaction is: ")
                                           + (status.isEmpty() ? QStringLiteral("unknown") : status));
    if (status == QLatin1String("committed"))
        return;
    if (status == QLatin1String("aborted"))
        throw lostError(lost.serverText(), QStringLiteral("COMMIT"));
    DbError unknown(QStringLiteral("儲存時與資料庫的連線中斷, 無法確定資料是否已儲存。"
                                   "請先重新查詢此筆資料, 確認後再決定是否重新儲存!"),
                    DbError::kOutcomeUnknown, false, QStringLiteral("COMMIT"));
    unknown.setServerText(lost.serverText());
    unknown.setUnsettledTransaction(xid);
    throw unknown;
}

} // namespace db
