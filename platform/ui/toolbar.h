#pragma once
// The record forms' toolbar: buttons found by a key text, each with a
// picture, a caption and a tool tip, its own enabled state and a pressed
// state that only the form sets (a click does not toggle it).

#include <QIcon>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QToolBar>

class QAction;
class QToolButton;

class Toolbar : public QToolBar {
    Q_OBJECT
public:
    explicit Toolbar(QWidget *parent = nullptr);

    // Adds a button at the end; an empty icon gets the key's standard picture.
    QAction *addButton(const QString &key, const QString &caption, const QString &toolTip,
                       const QIcon &icon = QIcon());
    // The twelve buttons of a record form, in their order: add, edit, search,
    // print, reload, del, first, previous, next, last, save, exit.
    void addRecordFormButtons();

    QStringList keys() const { return m_keys; }
    bool hasButton(const QString &key) const { return m_actions.contains(key); }
    QAction *action(const QString &key) const { return m_actions.value(key); }
    QToolButton *button(const QString &key) const;

    QString caption(const QString &key) const;
    QString toolTip(const QString &key) const;

    // The button's own state; disabling the whole toolbar (setEnabled) while
    // an action runs leaves it as it is.
    void setButtonEnabled(const QString &key, bool enabled);
    bool isButtonEnabled(const QString &key) const;
    void setButtonsEnabled(const QStringList &keys, bool enabled);

    void setButtonPressed(const QString &key, bool pressed);
    bool isButtonPressed(const QString &key) const;
    // Shows `key` pressed and releases every other button (the current mode's
    // button); an empty key releases them all.
    void setPressedButton(const QString &key);

    // The standard picture of a record-form key (an empty icon for others).
    static QIcon standardIcon(const QString &key);

signals:
    void buttonClicked(const QString &key);

private:
    void onTriggered(const QString &key);

    QStringList m_keys;
    QMap<QString, QAction *> m_actions;
    QMap<QString, bool> m_pressed;
};
