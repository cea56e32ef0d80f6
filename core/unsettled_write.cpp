#include "core/unsettled_write.h"

#include <QTimer>

#include "platform/db/db_error.h"
#include "platform/db/look.h"
#include "platform/ui/msgbox.h"

namespace {

// Every second while the line may come back at once, then less often.
constexpr int kLookEveryMs = 1000;
constexpr int kLookSlowlyMs = 5000;
constexpr int kQuickLooks = 30;

}  // namespace

UnsettledWrite::UnsettledWrite(QObject *owner) : m_timer(new QTimer(owner))
{
    m_timer->setInterval(kLookEveryMs);
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] {
        if (++m_ticks == kQuickLooks)
            m_timer->setInterval(kLookSlowlyMs);
        step();
    });
}

UnsettledWrite::~UnsettledWrite() = default;

bool UnsettledWrite::begin(const DbError &e, const QString &table, const QString &keyColumn, Settled settled)
{
    if (e.unsettledTransaction() <= 0)
        return false;
    m_look = std::make_unique<db::OutcomeLook>(e.unsettledTransaction(), table, keyColumn);
    m_settled = std::move(settled);
    m_ticks = 0;
    m_timer->setInterval(kLookEveryMs);
    m_timer->start();
    // The first question goes at once.
    m_look->step();
    return true;
}

bool UnsettledWrite::step()
{
    if (!m_look)
        return true;
    const db::CommitOutcome outcome = m_look->step();
    if (outcome == db::CommitOutcome::Unknown)
        return false;
    const QStringList keys = m_look->keysWritten();
    m_look.reset();
    m_timer->stop();
    // Handed over first: what it does may start another.
    const Settled settled = std::exchange(m_settled, nullptr);
    if (settled)
        settled(outcome == db::CommitOutcome::Committed, keys);
    return true;
}

bool UnsettledWrite::refuses()
{
    if (!m_look)
        return false;
    if (!step())
        MsgBox(stillUntoldText(), vbExclamation, QStringLiteral("訊息"));
    return true;
}

void UnsettledWrite::forget()
{
    m_look.reset();
    m_settled = nullptr;
    m_timer->stop();
}

QString UnsettledWrite::lostSaveText()
{
    return QStringLiteral("儲存時與資料庫的連線中斷, 還無法確定資料是否已儲存。\n"
                          "連線恢復後程式會自動查明並顯示結果; 在此之前, 這筆資料不會再儲存、刪除或移到其他資料。");
}

QString UnsettledWrite::lostDeleteText()
{
    return QStringLiteral("刪除時與資料庫的連線中斷, 還無法確定資料是否已刪除。\n"
                          "連線恢復後程式會自動查明並顯示結果; 在此之前, 這筆資料不會再儲存、刪除或移到其他資料。");
}

QString UnsettledWrite::stillUntoldText()
{
    return QStringLiteral("剛才的儲存或刪除因連線中斷還無法確定是否完成, 為免重複儲存, 目前不能儲存、刪除或移到其他資料。\n"
                          "連線恢復後程式會自動查明並顯示結果, 請稍候再試。");
}

QString UnsettledWrite::closeWhileUntoldQuestion()
{
    return QStringLiteral("剛才的儲存或刪除因連線中斷還無法確定是否完成。\n"
                          "現在關閉, 程式就無法替你查明, 之後請重新查詢確認。確定要關閉嗎?");
}

QString UnsettledWrite::savedText(const QString &key)
{
    return key.isEmpty() ? QStringLiteral("已查明: 連線中斷時的儲存已完成, 資料已儲存。")
                         : QStringLiteral("已查明: 連線中斷時的儲存已完成, 資料已儲存 (%1)。").arg(key);
}

QString UnsettledWrite::notSavedText()
{
    return QStringLiteral("已查明: 連線中斷時的儲存沒有完成, 資料未儲存。\n畫面上的資料仍在, 請再儲存一次。");
}

QString UnsettledWrite::deletedText() { return QStringLiteral("已查明: 連線中斷時的刪除已完成, 資料已刪除。"); }

QString UnsettledWrite::notDeletedText()
{
    return QStringLiteral("已查明: 連線中斷時的刪除沒有完成, 資料未刪除。");
}
