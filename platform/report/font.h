#pragma once
// The report fonts. Layouts name the faces the printouts were designed with
// (新細明體, 標楷體); the font table maps them to the installed families and
// every text gets its family explicitly, since Qt's own fallback may pick
// glyph forms that print or extract as the wrong characters.

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QList>
#include <QRawFont>
#include <QString>
#include <QStringView>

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

// ---- widths of one-line texts, in twips ----
// Shaping a text is the costliest step of a layout and of a PDF, so a text
// is measured only where it could overflow, and what is shaped is kept per
// font and text: captions and repeated values recur on every page.

// At least the text's width, from its characters alone: each at the widest
// advance its kind (ASCII or not) has in the font and its fall-back.
double widthBound(const Font &f, QStringView text);
// The width as QFontMetricsF::horizontalAdvance gives it.
double textWidth(const Font &f, const QString &text);
// Whether a one-line text is no wider than `width`: the bound settles most
// texts without shaping them.
bool fitsWidth(const Font &f, const QString &text, double width);
// Whether a one-line text set at the top of a box that high keeps its ink
// inside it: the line's height fits, or its glyphs do although the face's
// descent reaches below (a face taller than the one the box was drawn for).
bool lineFitsHeight(const Font &f, const QString &text, double height);

// A one-line text laid out as QPainter::drawText lays it out in a box (top
// left, no wrap): its glyph runs from the line's origin and its advance.
struct ShapedLine {
    double advance = 0;
    QList<QGlyphRun> runs;
};
const ShapedLine &shapedLine(const Font &f, const QString &text);

// A line of plain characters in a font that sets them one after the other
// (the AR PL faces, undecorated): the face's glyphs with each one's offset
// along the line, from a table kept per font and character, so drawing it
// shapes and allocates nothing. What shapedLine gives for the same line.
struct PlainLine {
    QRawFont face;
    double baseline = 0;  // from the line's top
    double advance = 0;
    QList<quint32> glyphs;
    QList<double> offsets;
};
// Fills `into` (its lists reused) and says whether the line is one such;
// false for any other line, which takes shapedLine.
bool setPlainLine(const Font &f, QStringView text, PlainLine &into);

} // namespace report
