#pragma once
// What every test needs: a fresh data folder with the full schema, a script
// of answers for message boxes, an answerer for modal windows, the pages of
// a preview, and a way to type Chinese text into a box.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/report/document.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"

class QAbstractButton;

// A temporary data folder whose Marovel.db has every table; the database
// file is the one db::Connection opens for the life of the object.
class TempDataFolder {
public:
    TempDataFolder();
    ~TempDataFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    QString databaseFile() const { return file(QStringLiteral("Marovel.db")); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// Inserts one row with the named columns; the other columns keep their
// defaults. Handy for building master rows in a few words.
void insertRow(const QString &table, const QStringList &columns, const QVariantList &values);
int countRows(const QString &table, const QString &where = QStringLiteral("1=1"),
              const QVariantList &params = {});

struct ShownMessage {
    QString text;
    int style = 0;
    QString title;
};

// Records every message and answers questions from a script. An unscripted
// question gets `fallback` (OK or Yes by default).
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    void answer(int result) { m_answers.push_back(result); }
    void setFallback(int result) { m_fallback = result; }
    const std::vector<ShownMessage> &shown() const { return m_shown; }
    bool saw(const QString &text) const;
    bool saw(const QString &text, const QString &title) const;
    QString last() const { return m_shown.empty() ? QString() : m_shown.back().text; }
    void clear() { m_shown.clear(); }

private:
    std::vector<ShownMessage> m_shown;
    std::deque<int> m_answers;
    int m_fallback = -1;
    MsgBoxHandler m_previous;
};

// Answers modal windows while alive: each dialog shown goes to the handler.
class ModalAnswerer {
public:
    explicit ModalAnswerer(ModalHandler handler);
    ~ModalAnswerer();
    int count() const { return *m_count; }

private:
    std::shared_ptr<int> m_count = std::make_shared<int>(0);
    ModalHandler m_previous;
};

// The pages a preview window shows when `button` is clicked (none when no
// preview opens).
report::Document PreviewedBy(QAbstractButton *button);

// Types text into the focused or given widget; Chinese goes as a committed
// input-method event because key clicks of it abort offscreen.
void typeText(QWidget *w, const QString &text);
// Focuses the box, presses Enter in it and lets what that queued run.
void pressEnter(QWidget *box);
// Shows the window as the active one, as the main window opens a form, and
// lets what that queued run.
void showActive(QWidget *window);

// Installed by the test main: any message not expected by a recorder fails
// the running test and answers Cancel/No.
void installStrictMessageHandler();
