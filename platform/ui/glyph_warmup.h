#pragma once
// The first time a character is drawn in a font, the font engine renders its
// glyph, and a list in characters not drawn before pays for each of them (a
// screen of names, some milliseconds). The program draws the frequent Big5
// characters once, off screen, in the font the lists and sheets use, so the
// first list a user opens finds them rendered.

#include <QFont>
#include <QString>

// The frequent Big5 characters and the Big5 symbols, in code order.
QString FrequentBig5Characters();

// Draws `characters` in `font` at once.
void WarmGlyphs(const QFont &font, const QString &characters);

// The font the list grids and line sheets draw their cells in.
QFont ListFont();

// Draws the frequent characters in the list font a slice at a time while the
// event loop is idle (after the main window shows), once per program.
void WarmListGlyphsWhenIdle();
