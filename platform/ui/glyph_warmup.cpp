#include "platform/ui/glyph_warmup.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <iconv.h>

#include <memory>

QString FrequentBig5Characters()
{
    // Big5's symbols (A140–A3BF) and frequent characters (A440–C67E); the
    // second byte runs 40–7E and A1–FE.
    QByteArray codes;
    for (int lead = 0xA1; lead <= 0xC6; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const int code = lead << 8 | trail;
            if ((trail > 0x7E && trail < 0xA1) || code > 0xC67E || (code > 0xA3BF && code < 0xA440))
                continue;
            codes.append(char(lead)).append(char(trail));
        }
    QString out;
    const iconv_t cd = iconv_open("UTF-16LE", "BIG5");
    if (cd == iconv_t(-1))
        return out;
    // Each code alone: a code Big5 leaves unassigned is skipped.
    for (qsizetype i = 0; i < codes.size(); i += 2) {
        char in[2] = {codes[i], codes[i + 1]};
        char16_t unit[2];
        char *inp = in, *outp = reinterpret_cast<char *>(unit);
        size_t inLeft = 2, outLeft = sizeof unit;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1))
            out.append(QStringView(unit, qsizetype((sizeof unit - outLeft) / sizeof(char16_t))));
    }
    iconv_close(cd);
    return out;
}

void WarmGlyphs(const QFont &font, const QString &characters)
{
    // The raster engine keeps one glyph cache per font and pixel format,
    // whatever it paints on: a small image of the windows' format serves.
    // Lines of forty, as a list's texts run.
    QImage image(16, 16, QImage::Format_RGB32);
    QPainter p(&image);
    p.setFont(font);
    for (qsizetype i = 0; i < characters.size(); i += 40)
        p.drawText(QPoint(0, 12), characters.mid(i, 40));
}

QFont ListFont() { return QApplication::font("QTableView"); }

void WarmListGlyphsWhenIdle()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    auto characters = std::make_shared<QString>(FrequentBig5Characters());
    auto next = std::make_shared<qsizetype>(0);
    auto timer = new QTimer(qApp);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, characters, next] {
        // A few milliseconds a turn, so input is never kept waiting.
        constexpr qsizetype kSlice = 120;
        WarmGlyphs(ListFont(), characters->mid(*next, kSlice));
        *next += kSlice;
        if (*next >= characters->size()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}
