/*
 * Builds a tool bar out of checkable actions filed under a key text, and draws the few pictures
 * the application's style does not supply. addButton enters a key in the list, the action map and
 * the pressed map together, and the getters and setters look it up again; an unknown key changes
 * nothing and reads as a null, empty or false answer. A click runs through onTriggered, which puts
 * the pressed state back from the pressed map and then reports the key by buttonClicked.
 */
#include "platform/ui/toolbar.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>

namespace {

// Pictures the style has no standard for, drawn small and plain.
QIcon drawnIcon(const QString &key)
{
    // The shapes below are laid out on this 32 by 32 grid; the tool bar's 24-pixel icons are
    // scaled down from it.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    if (key == QLatin1String("print")) {
        p.setBrush(Qt::white);
        p.drawRect(9, 3, 14, 10);             // paper in
        p.setBrush(QColor(150, 150, 150));
        p.drawRoundedRect(3, 12, 26, 12, 2, 2);  // body
        p.setBrush(Qt::white);
        p.drawRect(9, 20, 14, 9);             // paper out
    } else if (key == QLatin1String("edit")) {
        p.setBrush(QColor(240, 200, 60));
        QPainterPath pencil;
        pencil.moveTo(6, 26);
        pencil.lineTo(8, 19);
        pencil.lineTo(22, 5);
        pencil.lineTo(27, 10);
        pencil.lineTo(13, 24);
        pencil.closeSubpath();
        p.drawPath(pencil);
    } else if (key == QLatin1String("search")) {
        p.setBrush(QColor(210, 230, 250));
        p.drawEllipse(4, 4, 16, 16);
        p.setPen(QPen(QColor(40, 40, 40), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(18, 18, 27, 27);
    } else {
        // A null icon tells the caller there is no picture. The painter was declared after the
        // pixmap, so it is destroyed first on this early return.
        return {};
    }
    // Painting has to end before the pixmap is copied into the icon.
    p.end();
    return QIcon(pm);
}

struct RecordKey {
    const char *key;
    const char *caption;
    const char *toolTip;
};

} // namespace

Toolbar::Toolbar(QWidget *parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(24, 24));
}

QIcon Toolbar::standardIcon(const QString &key)
{
    QStyle *s = QApplication::style();
    // The map is built once, but the style is asked at each call, so buttons added after a style
    // change get the new style's pictures.
    static const QMap<QString, QStyle::StandardPixmap> standard = {
        {QStringLiteral("add"), QStyle::SP_FileIcon},
        {QStringLiteral("reload"), QStyle::SP_BrowserReload},
        {QStringLiteral("del"), QStyle::SP_TrashIcon},
        {QStringLiteral("first"), QStyle::SP_MediaSkipBackward},
        {QStringLiteral("previous"), QStyle::SP_MediaSeekBackward},
        {QStringLiteral("next"), QStyle::SP_MediaSeekForward},
        {QStringLiteral("last"), QStyle::SP_MediaSkipForward},
        {QStringLiteral("save"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("exit"), QStyle::SP_DialogCloseButton},
    };
    if (s && standard.contains(key))
        return s->standardIcon(standard.value(key));
    return drawnIcon(key);
}

QAction *Toolbar::addButton(const QString &key, const QString &caption, const QString &toolTip,
                            const QIcon &icon)
{
    QAction *a = addAction(icon.isNull() ? standardIcon(key) : icon, caption);
    a->setObjectName(key);
    a->setToolTip(toolTip);
    a->setCheckable(true);  // so a pressed button is drawn pressed
    // Keys have to be distinct: a second button with the same key would take the first one's place
    // in the maps, and the first would stay on the bar out of reach of the setters.
    m_keys << key;
    m_actions.insert(key, a);
    m_pressed.insert(key, false);
    // triggered comes from a click or activation, not from setChecked, so setting the pressed
    // state in code does not report a click.
    connect(a, &QAction::triggered, this, [this, key] { onTriggered(key); });
    return a;
}

void Toolbar::addRecordFormButtons()
{
    static const RecordKey buttons[] = {
        {"add", "新增", "新增(F1)"},
        {"edit", "修改", "修改"},
        {"search", "查詢", "查詢(F2)"},
        {"print", "列印", "列印(F4)"},
        {"reload", "還原", "還原"},
        {"del", "刪除", "刪除(F3)"},
        {"first", "第一筆", "第一筆(Ctrl-Home)"},
        {"previous", "上一筆", "上一筆(Page Up)"},
        {"next", "下一筆", "下一筆(Page Down)"},
        {"last", "最末筆", "最末筆(Ctrl-End)"},
        {"save", "儲存", "儲存(F8)"},
        {"exit", "離開", "離開(ESC)"},
    };
    for (const RecordKey &b : buttons)
        addButton(QString::fromUtf8(b.key), QString::fromUtf8(b.caption), QString::fromUtf8(b.toolTip));
}

QToolButton *Toolbar::button(const QString &key) const
{
    QAction *a = action(key);
    return a ? qobject_cast<QToolButton *>(widgetForAction(a)) : nullptr;
}

QString Toolbar::caption(const QString &key) const
{
    QAction *a = action(key);
    return a ? a->text() : QString();
}

QString Toolbar::toolTip(const QString &key) const
{
    QAction *a = action(key);
    return a ? a->toolTip() : QString();
}

void Toolbar::setButtonEnabled(const QString &key, bool enabled)
{
    if (QAction *a = action(key))
        a->setEnabled(enabled);
}

bool Toolbar::isButtonEnabled(const QString &key) const
{
    QAction *a = action(key);
    return a && a->isEnabled();
}

void Toolbar::setButtonsEnabled(const QStringList &keys, bool enabled)
{
    for (const QString &k : keys)
        setButtonEnabled(k, enabled);
}

void Toolbar::setButtonPressed(const QString &key, bool pressed)
{
    QAction *a = action(key);
    if (!a)
        return;
    // An unknown key has returned above, since operator[] would otherwise add an entry for a key
    // that has no button.
    m_pressed[key] = pressed;
    a->setChecked(pressed);
}

bool Toolbar::isButtonPressed(const QString &key) const { return m_pressed.value(key, false); }

void Toolbar::setPressedButton(const QString &key)
{
    for (const QString &k : std::as_const(m_keys))
        setButtonPressed(k, k == key);
}

void Toolbar::onTriggered(const QString &key)
{
    // The click toggled the checkable action; the pressed state belongs to
    // the form, so put it back before the form reacts.
    if (QAction *a = action(key))
        a->setChecked(m_pressed.value(key, false));
    // Emitted last, so a pressed state the form sets in its slot is not undone by the line above.
    emit buttonClicked(key);
}
