#include "platform/report/font.h"

#include <memory>
#include <utility>
#include <vector>

#include <QFontDatabase>
#include <QHash>
#include <QRawFont>
#include <QStringList>
#include <QTextLayout>

#include <algorithm>
#include <limits>
#include <optional>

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

namespace {

// What a report keeps per font: the font with its metrics, the widest
// advances for the width bound, and the texts measured and shaped so far.
struct Kept {
    Kept(const Font &f, const QFont &q)
        : key(f), font{q, QFontMetricsF(q)}, oneByOne(fontFamily(f.face).startsWith(QLatin1String("AR PL U")))
    {
    }
    Font key;
    TwipFont font;
    // The AR PL families set plain characters one after the other, without
    // kerning or ligatures; the fall-back family kerns.
    bool oneByOne;
    double asciiMax = 0;  // widest printable ASCII character
    double otherMax = 0;  // widest glyph of the font or its fall-back
    // Per character of the basic plane: 0 not yet looked at, 1 ASCII,
    // 2 other, 3 no bound (a control character, or in neither font).
    std::vector<quint8> kinds;
    QRawFont primary, fallback;
    // The primary face's glyph and advance per character of the basic
    // plane, looked up once each, in blocks of 256 made when first used.
    struct CharGlyph {
        quint32 index = 0;  // 0: the face has none
        double advance = 0;
        bool looked = false;
    };
    std::vector<std::unique_ptr<CharGlyph[]>> glyphBlocks;
    QHash<QString, double> widths;
    QHash<QString, std::pair<double, double>> inks;  // a line's ink, top and bottom from its top
    QHash<QString, ShapedLine> lines;
};

// Texts kept per font; past that many they are let go and kept anew (a
// roster's values rarely recur beyond a few pages, its captions on every one).
constexpr qsizetype kKeptTexts = 20000;

Kept &kept(const Font &f)
{
    thread_local std::vector<std::unique_ptr<Kept>> made;
    for (const auto &k : made)
        if (k->key == f)
            return *k;
    made.push_back(std::make_unique<Kept>(f, twipFont(f)));
    return *made.back();
}

void learnBounds(Kept &k)
{
    const QFontMetricsF &m = k.font.metrics;
    for (char16_t c = 0x20; c < 0x7f; ++c)
        k.asciiMax = std::max(k.asciiMax, m.horizontalAdvance(QChar(c)));
    QFont fallback = k.font.font;
    fallback.setFamilies({kFallback});
    fallback.setFamily(kFallback);
    k.primary = QRawFont::fromFont(k.font.font);
    k.fallback = QRawFont::fromFont(fallback);
    k.otherMax = std::max({k.asciiMax, m.maxWidth(), QFontMetricsF(fallback).maxWidth()});
    k.kinds.assign(0x10000, 0);
    k.glyphBlocks.resize(0x100);
}

const Kept::CharGlyph &charGlyph(Kept &k, char16_t u)
{
    std::unique_ptr<Kept::CharGlyph[]> &block = k.glyphBlocks[u >> 8];
    if (!block)
        block = std::make_unique<Kept::CharGlyph[]>(0x100);
    Kept::CharGlyph &g = block[u & 0xff];
    if (!g.looked) {
        const QChar c(u);
        int count = 1;
        if (!k.primary.glyphIndexesForChars(&c, 1, &g.index, &count) || count != 1)
            g.index = 0;
        QPointF advance;
        if (g.index != 0 && k.primary.advancesForGlyphIndexes(&g.index, &advance, 1))
            g.advance = advance.x();
        else
            g.index = 0;
        g.looked = true;
    }
    return g;
}

} // namespace

const TwipFont &twipFontAndMetrics(const Font &f) { return kept(f).font; }

double widthBound(const Font &f, QStringView text)
{
    Kept &k = kept(f);
    if (k.kinds.empty())
        learnBounds(k);
    qsizetype ascii = 0, other = 0;
    for (const QChar c : text) {
        quint8 &kind = k.kinds[c.unicode()];
        if (kind == 0) {
            const char16_t u = c.unicode();
            if (u < 0x20 || (u >= 0x7f && u < 0xa0) || c.isSurrogate())
                kind = 3;
            else if (u < 0x7f)
                kind = 1;
            else
                kind = k.primary.supportsCharacter(c) || k.fallback.supportsCharacter(c) ? 2 : 3;
        }
        if (kind == 3)
            return std::numeric_limits<double>::infinity();
        (kind == 1 ? ascii : other) += 1;
    }
    return double(ascii) * k.asciiMax + double(other) * k.otherMax;
}

double textWidth(const Font &f, const QString &text)
{
    Kept &k = kept(f);
    if (const auto at = k.widths.constFind(text); at != k.widths.constEnd())
        return *at;
    if (k.widths.size() >= kKeptTexts)
        k.widths.clear();
    return *k.widths.insert(text, k.font.metrics.horizontalAdvance(text));
}

bool fitsWidth(const Font &f, const QString &text, double width)
{
    return widthBound(f, text) <= width || textWidth(f, text) <= width;
}

bool lineFitsHeight(const Font &f, const QString &text, double height)
{
    Kept &k = kept(f);
    const QFontMetricsF &m = k.font.metrics;
    if (m.height() <= height)
        return true;
    // A decoration is drawn below the glyphs, where their ink says nothing.
    const QFont &q = k.font.font;
    if (q.underline() || q.overline() || q.strikeOut())
        return false;
    auto at = k.inks.constFind(text);
    if (at == k.inks.constEnd()) {
        if (k.inks.size() >= kKeptTexts)
            k.inks.clear();
        const QRectF ink = m.tightBoundingRect(text);
        at = k.inks.insert(text, {m.ascent() + ink.top(), m.ascent() + ink.bottom()});
    }
    return at->first >= 0 && at->second <= height;
}

namespace {

// Characters the AR PL fonts set one after the other, each at its own
// advance, with no kerning, ligature or mark between them: ASCII, CJK
// ideographs and punctuation, full-width forms.
bool setOneByOne(char16_t u)
{
    return (u >= 0x20 && u < 0x7f) || (u >= 0x3000 && u <= 0x303f) || (u >= 0x3400 && u <= 0x4dbf)
           || (u >= 0x4e00 && u <= 0x9fff) || (u >= 0xff01 && u <= 0xff5e);
}

bool setPlain(Kept &k, QStringView text, PlainLine &into)
{
    if (!k.oneByOne || text.isEmpty())
        return false;
    if (k.kinds.empty())
        learnBounds(k);
    into.glyphs.clear();
    into.offsets.clear();
    double x = 0;
    for (const QChar c : text) {
        if (!setOneByOne(c.unicode()))
            return false;
        const Kept::CharGlyph &g = charGlyph(k, c.unicode());
        if (g.index == 0)
            return false;
        into.glyphs.push_back(g.index);
        into.offsets.push_back(x);
        x += g.advance;
    }
    if (into.face != k.primary)
        into.face = k.primary;
    into.baseline = k.primary.ascent();
    into.advance = x;
    return true;
}

// A line of such characters, all in the font itself, set from the font's
// glyphs and advances without the shaper; none for any other line.
std::optional<ShapedLine> setGlyphByGlyph(Kept &k, const QString &text)
{
    PlainLine plain;
    if (!setPlain(k, text, plain))
        return std::nullopt;
    QList<QPointF> positions;
    positions.reserve(plain.offsets.size());
    for (const double x : plain.offsets)
        positions.push_back(QPointF(x, plain.baseline));
    QGlyphRun run;
    run.setRawFont(plain.face);
    run.setGlyphIndexes(plain.glyphs);
    run.setPositions(positions);
    // The decorations the shaper carries over from the font.
    run.setUnderline(k.font.font.underline());
    run.setOverline(k.font.font.overline());
    run.setStrikeOut(k.font.font.strikeOut());
    return ShapedLine{plain.advance, {run}};
}

} // namespace

const ShapedLine &shapedLine(const Font &f, const QString &text)
{
    Kept &k = kept(f);
    if (const auto at = k.lines.constFind(text); at != k.lines.constEnd())
        return *at;
    if (k.lines.size() >= kKeptTexts)
        k.lines.clear();
    if (std::optional<ShapedLine> simple = setGlyphByGlyph(k, text))
        return *k.lines.insert(text, *std::move(simple));
    // As QPainter::drawText sets a text in a box: a left-to-right layout
    // with one line as wide as any text, aligned by the caller.
    QTextOption option(Qt::AlignLeft);
    option.setTextDirection(Qt::LeftToRight);
    QTextLayout layout(text, k.font.font);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    return *k.lines.insert(text, ShapedLine{line.horizontalAdvance(), layout.glyphRuns()});
}

bool setPlainLine(const Font &f, QStringView text, PlainLine &into)
{
    Kept &k = kept(f);
    // A decorated line keeps its run's decoration: drawn as shapedLine sets it.
    const QFont &q = k.font.font;
    if (q.underline() || q.overline() || q.strikeOut())
        return false;
    return setPlain(k, text, into);
}

} // namespace report
