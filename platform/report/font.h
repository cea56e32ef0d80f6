#pragma once
// The report fonts. Layouts name the faces the printouts were designed with
// (新細明體, 標楷體); the font table maps them to the installed families and
// every text gets its family explicitly, since Qt's own fallback may pick
// glyph forms that print or extract as the wrong characters.

#include <QFont>
#include <QFontMetricsF>
#include <QString>

namespace report {

struct Font {
    QString face = QStringLiteral("新細明體");
    double points = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const Font &) const = default;
};

inline Font ming(double points, bool bold = false)
{
    return Font{QStringLiteral("新細明體"), points, bold};
}
inline Font kai(double points, bool bold = false)
{
    return Font{QStringLiteral("標楷體"), points, bold};
}

// The installed family for a face of the layouts.
QString fontFamily(const QString &face);

// The font for drawing and measuring where one unit is one twip.
QFont twipFont(const Font &f);

// twipFont(f) with its metrics, made once per font and kept: a report
// measures and draws thousands of texts in a handful of fonts.
struct TwipFont {
    QFont font;
    QFontMetricsF metrics;
};
const TwipFont &twipFontAndMetrics(const Font &f);

} // namespace report
