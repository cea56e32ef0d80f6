#pragma once
// What a report run produces: pages of positioned items, in twips from the
// paper's top-left corner. Plain data, so a layout can be checked without
// painting, and one document can be previewed, printed and saved as PDF.

#include <QImage>
#include <QLine>
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

#include "platform/report/font.h"

namespace report {

enum class Align { Left, Center, Right };

// Paper and margins in twips; the codes are the printer's paper codes
// (1 Letter, 9 A4, 256 user-defined with width and height given).
struct PageSetup {
    int orientation = 1;       // 1 upright, 2 sideways
    int paperSize = 9;         // printer paper code
    int paperWidth = 0;        // twips, used with code 256
    int paperHeight = 0;       // twips, used with code 256
    int leftMargin = 1440;
    int topMargin = 1440;
    int rightMargin = 1440;
    int bottomMargin = 1440;

    // The sheet as laid out (orientation applied), in twips.
    QSize paperTwips() const;
};

enum class ItemKind { Text, Line, Box, Image };

struct Item {
    ItemKind kind = ItemKind::Text;
    QString name;       // the control it came from
    QRect rect;         // text (its box less the insets), box and image position on the paper
    QLine line;         // for lines
    QString text;
    Font font;          // as drawn: a text shrunk to fit its box has the smaller size
    Align align = Align::Left;
    bool verticalCentre = false;  // in the middle of the box's height, else at its top
    bool wordWrap = true;
    int lineWidth = 15;  // pen width of lines and boxes
    QImage image;
};

struct Page {
    int number = 1;  // the printed page number (restarts where a group asks)
    int count = 1;   // pages in this page number's run
    std::vector<Item> items;

    // The first item of that name, or nullptr.
    const Item *find(const QString &name) const;
    // Every item of that name, top to bottom.
    std::vector<const Item *> all(const QString &name) const;
    // Whether any text item shows exactly this text.
    bool hasText(const QString &text) const;
};

struct Document {
    QString title;      // the report's title, for a file name
    PageSetup layout;   // the page the items were placed on
    PageSetup printer;  // the paper sent to the printer (may change at report end)
    std::vector<Page> pages;

    // The texts of every item of that name, page by page.
    QStringList texts(const QString &name) const;
};

} // namespace report
