#include "platform/report/font.h"

#include <memory>
#include <utility>
#include <vector>

#include <QFontDatabase>
#include <QStringList>

namespace report {

namespace {

const QString kFallback = QStringLiteral("WenQuanYi Micro Hei");

bool installed(const QString &family)
{
    static const QStringList families = QFontDatabase::families();
    return families.contains(family, Qt::CaseInsensitive);
}

QString firstInstalled(const QString &wanted)
{
    return installed(wanted) ? wanted : kFallback;
}

} // namespace

QString fontFamily(const QString &face)
{
    // The Taiwan forms of the AR PL families, so the glyphs are the
    // traditional ones the printouts were designed with.
    if (face == QStringLiteral("新細明體") || face == QStringLiteral("細明體") ||
        face.compare(QStringLiteral("PMingLiU"), Qt::CaseInsensitive) == 0 ||
        face.compare(QStringLiteral("MingLiU"), Qt::CaseInsensitive) == 0)
        return firstInstalled(QStringLiteral("AR PL UMing TW"));
    if (face == QStringLiteral("標楷體") || face.compare(QStringLiteral("DFKai-SB"), Qt::CaseInsensitive) == 0)
        return firstInstalled(QStringLiteral("AR PL UKai TW"));
    if (!face.isEmpty() && installed(face))
        return face;
    return kFallback;
}

QFont twipFont(const Font &f)
{
    QFont q(fontFamily(f.face));
    q.setFamilies({fontFamily(f.face), kFallback});
    q.setPixelSize(qMax(1, qRound(f.points * 20)));  // 20 twips to the point
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStyleStrategy(QFont::PreferOutline);
    // Measured and drawn at different scales: keep the advances unhinted.
    q.setHintingPreference(QFont::PreferNoHinting);
    return q;
}

const TwipFont &twipFontAndMetrics(const Font &f)
{
    thread_local std::vector<std::pair<Font, std::unique_ptr<TwipFont>>> made;
    for (const auto &[key, font] : made)
        if (key == f)
            return *font;
    const QFont q = twipFont(f);
    made.emplace_back(f, std::make_unique<TwipFont>(TwipFont{q, QFontMetricsF(q)}));
    return *made.back().second;
}

} // namespace report
