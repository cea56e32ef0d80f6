#include "core/text_helpers.h"

#include <QSysInfo>

#include "core/vb.h"
#include "platform/ui/msgbox.h"

QString TruncateToBytes(const QString &text, int n) { return vb::Big5Left(text, n); }

QString ByteLimitMessage(int n) { return QStringLiteral("最多只可輸入%1個字元!").arg(n); }

bool ApplyByteLimit(QString &text, int n, const QString &message)
{
    if (vb::Big5Len(text) <= n)
        return false;
    text = TruncateToBytes(text, n);
    MsgBox(message, vbExclamation, QStringLiteral("訊息"));
    return true;
}

QString FormatAmount(const QString &text)
{
    if (vb::Trim(text).isEmpty())
        return QString("");
    double value = 0;
    if (!vb::IsNumeric(text, &value))
        return text;
    QString shortest = vb::NumberText(value);
    int point = int(shortest.indexOf(u'.'));
    int decimals = point < 0 ? 0 : int(shortest.size()) - point - 1;
    if (decimals > 4) {
        value = vb::RoundHalfAway(value, 4);
        shortest = vb::NumberText(value);
        point = int(shortest.indexOf(u'.'));
        decimals = point < 0 ? 0 : int(shortest.size()) - point - 1;
    }
    QString mask = QStringLiteral("###,###,##0");
    if (decimals > 0)
        mask += u'.' + QString(decimals, u'0');
    return vb::Format(value, mask);
}

QString TrimmedValueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString("");
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return vb::NumberText(value.toDouble());
    return vb::Trim(value.toString());
}

void FindRowInArray(const RowArray &rows, const QString &key, QVariant *picked, int size)
{
    for (int i = 0; i < size; ++i)
        picked[i] = QVariant();
    if (rows.columnCount() == 0) {
        // A form whose query never ran holds no array at all.
        MsgBox(QStringLiteral("陣列索引超出範圍"), vbCritical, QStringLiteral("依條件搜尋陣列錯誤"));
        return;
    }
    if (rows.holdsNoRows())
        return;
    auto matches = [&](int column, int row) {
        const QVariant &v = rows(column, row);
        if (!v.isValid() || v.isNull())
            return false;
        return TrimmedValueText(v) == key;
    };
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (!matches(1, r) && !matches(0, r))
            continue;
        for (int c = 0; c < rows.columnCount(); ++c) {
            if (c >= size) {
                MsgBox(QStringLiteral("陣列索引超出範圍"), vbCritical, QStringLiteral("依條件搜尋陣列錯誤"));
                return;
            }
            picked[c] = TrimmedValueText(rows(c, r));
        }
        return;
    }
}

void FindRowInArray(const RowArray &rows, const QString &key, QVariantList &picked)
{
    if (picked.size() < 26)
        picked.resize(26);
    FindRowInArray(rows, key, picked.data(), int(picked.size()));
}

QString ComputerName() { return QSysInfo::machineHostName(); }
