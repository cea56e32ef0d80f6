#pragma once
// The main window: eight category buttons, a panel of picture tiles per
// category, the menu, the status bar, and the permission gate in front of
// every work form it opens.

#include <QLabel>
#include <QMainWindow>
#include <QString>

#include <array>
#include <functional>
#include <vector>

#include "core/shared_values.h"

class QAction;
class QMenu;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QTimer;

// ---- Work forms ------------------------------------------------------------
// Each work form registers a factory under its form name ("frm客戶管理系統");
// the main window opens the form's one default instance, creating it when
// none exists. A default instance is deleted when it closes, so the next
// opening loads it afresh.
using WorkFormFactory = std::function<QWidget *()>;
void registerWorkForm(const QString &formName, WorkFormFactory factory);
bool isWorkFormRegistered(const QString &formName);
// The default instance, created when none exists; null when the form is not
// registered or could not be created.
QWidget *workFormInstance(const QString &formName);
// The default instance only when one exists.
QWidget *existingWorkForm(const QString &formName);
// The default instance, for a record key handed over in OpenWithKey: a form
// whose first activation is still to come takes the key then; one open
// before keeps the record it shows, and the key is cleared, as it is when
// no instance is made, so that no other form opens on it later.
QWidget *workFormInstanceWithKey(const QString &formName, const QString &key);
// Deletes every default instance (at the end of the program).
void destroyWorkForms();
// Deletes every instance and forgets every registration (tests).
void resetWorkFormRegistry();

// ---- Tiles -------------------------------------------------------------------
// A picture tile: shows its label, takes a single-line border while it is
// the last tile hovered. Q_OBJECT keeps the window's walks over its tiles
// from taking every other label (the status-bar panels) for a tile.
class ImageTile : public QLabel {
    Q_OBJECT
public:
    explicit ImageTile(const QString &name, const QString &label, QWidget *parent = nullptr);
    std::function<void()> onClick;
    std::function<void()> onHover;

protected:
    void mouseMoveEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    bool m_pressed = false;
};

// One work or back tile of a category panel.
struct TileInfo {
    const char *panel;
    int slot;             // 1..8; also the function's position in the group's string
    const char *tile;
    const char *label;
    const char *form;     // null for the back tile
    PermissionGroup group;
};
const std::vector<TileInfo> &mainWindowTiles();

// ---- The window ----------------------------------------------------------------
class frm主畫面 : public QMainWindow {
public:
    explicit frm主畫面(QWidget *parent = nullptr);

    void ShowWorkForm(QWidget *form, bool modal);
    void ShowPanel(QWidget *panel);
    void ShowHomePanel();
    void HighlightTile(QWidget *tile);
    void ResetHoverPictures(QWidget *picture);
    void ApplyGroupLevels();
    // The desktop session's manager asks the program to commit its data (a
    // logout, or a checkpoint of a saved session, which Qt does not tell
    // apart): every open record form with a change asks as at 離開, in
    // front, one after another, once `mayInteract` (the manager's leave to
    // ask the clerk, sought only when there is something to ask) grants it.
    // Nothing is dropped and nothing ends here; the quit a logout sends
    // next ends the program, the forms answered asking nothing again.
    // False: the session end is to be cancelled (取消, a refused save, a
    // change the program may not ask about, or a form whose own leave
    // question is up: the clerk answers that one there).
    bool CommitForSessionEnd(const std::function<bool()> &mayInteract);

    // Looked up by their written names.
    ImageTile *tile(const QString &name) const;
    QWidget *panel(const QString &name) const;
    QPushButton *categoryButton(const QString &name) const;
    QWidget *visiblePanel() const;
    // Status-bar panel 1..7.
    QLabel *statusPanel(int number) const;

    QPushButton *cmd訂單作業 = nullptr;
    QPushButton *cmd應收管理 = nullptr;
    QPushButton *cmd產品管理 = nullptr;
    QPushButton *cmd基本資料 = nullptr;
    QPushButton *cmd採購作業 = nullptr;
    QPushButton *cmd應付管理 = nullptr;
    QPushButton *cmd電子發票 = nullptr;
    QPushButton *cmd其他作業 = nullptr;

    QWidget *Pic主畫面 = nullptr;
    QWidget *Pic訂單作業 = nullptr;
    QWidget *Pic應收管理 = nullptr;
    QWidget *Pic產品管理 = nullptr;
    QWidget *pic基本資料 = nullptr;
    QWidget *Pic採購作業 = nullptr;
    QWidget *Pic應付管理 = nullptr;
    QWidget *Pic電子發票 = nullptr;
    QWidget *Pic其他作業 = nullptr;
    ImageTile *Image2 = nullptr;

    QStatusBar *StatusBar1 = nullptr;

    QAction *m離開 = nullptr;
    QMenu *m維護 = nullptr;
    QAction *m公司資料設定 = nullptr;
    QAction *m系統維護設定 = nullptr;
    QAction *m系統權限管理 = nullptr;
    QMenu *m說明 = nullptr;
    QAction *m關於系統 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void Form_Load();
    void Form_Activate();
    void OpenTile(const TileInfo &t);
    void OpenMenuForm(int position, const QString &formName);
    void Leave();
    // Every open record form with a change asks, in front, one after
    // another; false at the first that keeps the program (取消 or a refused
    // save), that form shown. At a quit, a form whose 否 at the session's
    // end still stands asks nothing again.
    enum class Leaving { Program, Quit };
    bool LeaveOpenForms(Leaving leaving = Leaving::Program);
    // The program asked to quit as a whole (the quit that follows a logout,
    // the last window closed): ends it as 離開 does, once the forms are
    // answered; false: it stays.
    bool QuitProgram();
    // The main window closes and the program ends; the other windows go
    // without their own closing questions or steps.
    void EndLeaving();
    void RefreshAvailability();
    void ShowDatabase();
    QWidget *makePanel(const QString &name);

    std::vector<std::pair<QPushButton *, PermissionGroup>> m_buttons;
    std::vector<QLabel *> m_headings;  // under m_buttons, in the same order
    std::vector<QWidget *> m_panels;  // home first, then the eight categories
    QStackedWidget *m_panelArea = nullptr;
    std::array<QLabel *, 7> m_status{};
    QTimer *m_clock = nullptr;
    bool mblnFirstActivate = false;
    bool m_activating = false;
    bool m_leaving = false;
};
