#pragma once
// Measures and colours as the forms are written: positions and sizes in
// twips (1/1440 inch), colours as &HBBGGRR numbers, where &H80000000 and up
// name the system colours.

#include <QColor>
#include <QCursor>
#include <cstdint>

constexpr int kTwipsPerInch = 1440;

int twipsToPixels(int twips);
int pixelsToTwips(int pixels);
double twipsToPoints(double twips);  // 20 twips per point

// &HBBGGRR (red in the low byte) or a system colour such as &H80000005.
QColor vbColor(std::uint32_t bgr);
std::uint32_t toVbColor(const QColor &c);

constexpr std::uint32_t vbWindowBackground = 0x80000005u;
constexpr std::uint32_t vbWindowText = 0x80000008u;
constexpr std::uint32_t vbButtonFace = 0x8000000Fu;
constexpr std::uint32_t vbReadOnlyLook = 0xC0FFFFu;   // pale yellow
constexpr std::uint32_t vbHighlightLook = 0xC0E0FFu;  // pale orange

// The wait pointer for the length of a scope.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};
