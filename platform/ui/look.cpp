/*
 * Converts form measures and colour numbers to Qt's and back. Lengths depend on the primary
 * screen's logical DPI, read anew on each call, and system colours on the application's current
 * palette.
 */
#include "platform/ui/look.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

namespace {
double logicalDpi()
{
    if (QGuiApplication::instance())
        if (QScreen *s = QGuiApplication::primaryScreen())
            return s->logicalDotsPerInch();
    // Used before the application exists or when it has no screen.
    return 96.0;
}

QColor systemColour(std::uint32_t index)
{
    const QPalette p = QApplication::instance() ? QApplication::palette() : QPalette();
    switch (index) {
    case 0x05: return p.color(QPalette::Base);            // window background
    case 0x08: return p.color(QPalette::Text);            // window text
    case 0x0F: return p.color(QPalette::Button);          // button face
    case 0x12: return p.color(QPalette::ButtonText);      // button text
    case 0x0D: return p.color(QPalette::Highlight);       // highlight
    case 0x0E: return p.color(QPalette::HighlightedText); // highlighted text
    case 0x01: return p.color(QPalette::Window);          // desktop
    case 0x0C: return p.color(QPalette::Dark);            // application workspace
    case 0x10: return p.color(QPalette::Mid);             // button shadow
    case 0x11: return p.color(QPalette::PlaceholderText); // grey text
    default: return p.color(QPalette::Window);
    }
}
} // namespace

// At 96 DPI a pixel is 15 twips. Rounding loses the remainder: 100 twips give 7 pixels, which
// convert back to 105.
int twipsToPixels(int twips) { return qRound(twips * logicalDpi() / kTwipsPerInch); }
int pixelsToTwips(int pixels) { return qRound(pixels * kTwipsPerInch / logicalDpi()); }
double twipsToPoints(double twips) { return twips / 20.0; }

QColor vbColor(std::uint32_t bgr)
{
    // The high bit marks a system colour and the low byte is its index: 0x80000005 gives index 5,
    // the palette's Base.
    if (bgr & 0x80000000u)
        return systemColour(bgr & 0xFFu);
    // Red is the low byte, so 0xC0FFFF is red 255, green 255, blue 192.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

std::uint32_t toVbColor(const QColor &c)
{
    // Alpha is dropped and the high bit is never set, so a system colour comes back as a plain
    // number.
    return std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) | (std::uint32_t(c.blue()) << 16);
}

// Qt stacks override cursors, so scopes may nest as long as each constructor is matched by its
// destructor.
WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }
