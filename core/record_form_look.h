/*
 * Recolours a widget through a copy of its own palette, so its other colour roles stay, and sets a
 * label's text and frame together.
 */
#pragma once
// Colours and status-bar bevels shared by the record form's source files.

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include <cstdint>

#include "platform/ui/look.h"

namespace recordlook {

// Red is the low byte and blue the high one, so 0xFF0000 is blue; vbColor converts for Qt.
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::uint32_t kGrey = 0x808080;
constexpr std::uint32_t kLightGrey = 0xC0C0C0;

inline void setForeColour(QWidget *w, std::uint32_t colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, vbColor(colour));
    p.setColor(QPalette::ButtonText, vbColor(colour));
    w->setPalette(p);
}

inline void setBackColour(QWidget *w, std::uint32_t colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, vbColor(colour));
    // Without this a child QLabel would not paint its Window colour.
    w->setAutoFillBackground(true);
    w->setPalette(p);
}

inline QFont formFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("AR PL UMing TW"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPointSize(12);
    return f;
}

enum Bevel { NoBevel, Raised, Inset };

inline void setPanel(QLabel *l, const QString &text, Bevel bevel)
{
    l->setText(text);
    // Shape and shadow combine in one value: Inset gives Panel | Sunken.
    l->setFrameStyle(bevel == NoBevel ? QFrame::NoFrame
                                      : (QFrame::Panel | (bevel == Raised ? QFrame::Raised : QFrame::Sunken)));
}

}  // namespace recordlook
