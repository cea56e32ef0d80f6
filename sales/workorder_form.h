#pragma once
// frm訂單作業系統: the work order on the document form. A header of boxes
// with its amounts (合計 from quantity or press runs, tax at the customer's
// rate by 稅別, grand total with the extra charges), the customer, product,
// die and staff look-ups with their pickers, seven detail tabs (其他, 刀模,
// 商標, 另計, 備註, and the never selectable 外發 and 採購 with the
// outsourcing and purchase sheets), the die and paper layout proposals and
// the second toolbar (copy, product conversion, delivery).

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "core/document_form.h"
#include "sales/workorder_layout.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Toolbar;

class frm訂單作業系統 : public DocumentForm {
public:
    explicit frm訂單作業系統(QWidget *parent = nullptr);

    // ---- Form state ----
    bool ShowingWorkOrder = false;  // a stored order is being filled in: nothing is recomputed
    bool ListsUnlocked = true;

    // ---- Header ----
    QLineEdit *txt工單單號, *txt異動日期, *txt交貨日期, *txt客戶代號, *txt產品代號, *txt品名, *txt種, *txt數量,
        *txt單價, *txt合計, *txt模數, *txt印刷車數, *txt放數, *txt稅額, *txt總計, *txt報價單號, *txt完工日期,
        *txt送貨單號, *txt送清, *txt客戶單號;
    QComboBox *cbo單別, *cbo單位, *cbo稅別;
    QLabel *lbl客戶簡稱 = nullptr, *lbl報價單號 = nullptr, *lbl完工日期 = nullptr, *lbl合版 = nullptr;
    QPushButton *scmd客戶代號 = nullptr, *scmd篩選 = nullptr, *scmd合版 = nullptr;
    QCheckBox *chk新刀 = nullptr, *chk新版 = nullptr, *chk貼紙 = nullptr, *chk出庫存 = nullptr;
    QFrame *lne送貨 = nullptr;
    Toolbar *Toolbar2 = nullptr;
    static inline const QString kConvertKey = QStringLiteral("轉產品");

    // ---- 其他 ----
    QComboBox *cbo機台 = nullptr;
    QCheckBox *chk切張交貨 = nullptr, *chk沖孔折紙交貨 = nullptr, *chk成捲交貨 = nullptr;
    QLineEdit *txt切張交貨 = nullptr, *txt沖孔折紙交貨1 = nullptr, *txt沖孔折紙交貨2 = nullptr, *txt成捲交貨 = nullptr;
    std::array<QCheckBox *, 4> chk出紙方向{};
    QCheckBox *chk大紙管 = nullptr, *chk中紙管 = nullptr, *chk小紙管 = nullptr, *chk內捲 = nullptr, *chk外捲 = nullptr,
              *chk單排出 = nullptr, *chk雙排出 = nullptr, *chk修邊 = nullptr;
    // ---- 刀模 ----
    QLineEdit *txt刀模編號 = nullptr, *txt刀模數 = nullptr, *txt跳模數 = nullptr, *txt刀距 = nullptr,
              *txt上下模距 = nullptr, *txt跳距 = nullptr, *txt度數 = nullptr, *txt直刀 = nullptr, *txt虛線刀 = nullptr;
    std::array<QLineEdit *, 2> txt刀模尺寸{};
    std::array<QCheckBox *, 8> chk刀模型狀{};
    QPushButton *scmd刀模編號 = nullptr;
    // Paper sizes: 0 paper one, 1 varnish, 2 hot foil, 3 the layout's base, 4 paper two.
    std::array<QLineEdit *, 5> txt紙寬{};
    std::array<QLineEdit *, 5> txt紙長{};
    // ---- 商標 ----
    QComboBox *cbo用紙 = nullptr, *cbo用紙1 = nullptr, *cbo上光 = nullptr, *cbo燙金 = nullptr;
    QLineEdit *txt顏色 = nullptr;
    std::array<QLineEdit *, 18> txt顏色1{};  // 0-5 on 商標, 6-17 the front and back rows on 外發
    QLineEdit *txt品管人員 = nullptr, *txt印刷技師 = nullptr, *txt開單人員 = nullptr;
    QLabel *lbl品管人員 = nullptr, *lbl印刷技師 = nullptr, *lbl開單人員 = nullptr;
    QPushButton *scmd業務員1 = nullptr, *scmd業務員2 = nullptr, *scmd業務員3 = nullptr;
    QCheckBox *chk附樣 = nullptr, *chk油墨 = nullptr;
    // ---- 另計 ----
    std::array<QComboBox *, 6> cbo名稱_其他{};
    std::array<QLineEdit *, 6> txt數量_其他{}, txt單價_其他{}, txt小計_其他{};
    QLineEdit *txt刀費 = nullptr, *txt版費 = nullptr, *txt其他1 = nullptr, *txt其他2 = nullptr,
              *txt另計合計 = nullptr;
    // ---- 備註 ----
    std::array<QLineEdit *, 8> txt備註{};
    QComboBox *cbo樣品儲位 = nullptr, *cbo刀模儲位 = nullptr;
    // ---- 外發 and 採購 ----
    QLineEdit *txt成品尺寸 = nullptr, *txt印刷尺寸 = nullptr, *txt紙張尺寸 = nullptr, *txt正色 = nullptr,
              *txt反色 = nullptr, *txt令數1 = nullptr, *txt令數2 = nullptr, *txt索引號碼 = nullptr,
              *txt加工合計 = nullptr;
    QComboBox *cbo紙質 = nullptr;
    LineSheet *outsourcing = nullptr;  // fml加工
    LineSheet *purchases = nullptr;    // fml採購
    Sheet *fml加工 = nullptr;
    Sheet *fml採購 = nullptr;

    // ---- Rules ----
    void OrderAmount();
    void ExtraChargeSubtotal(int row);
    void ExtraChargeTotal();
    void TaxAndTotal();
    void GrandTotal();
    void OutsourcingTotal();
    // Tax and grand total from the header fields at this form's own rate.
    void RecalcTotals() override;
    // The die and paper layout after a change of one of its boxes.
    void RunLayout(workorders::LayoutChange change);

    // ---- Look-ups and pickers ----
    void CustomerEnter();
    void CustomerButton();
    void ProductEnter();
    void ProductButton();
    void DieEnter();
    void DieButton();
    void StaffEnter(int which);   // 0 品管人員, 1 印刷技師, 2 開單人員
    void StaffButton(int which);
    void LoadWorkOrderPhraseLists();
    void UnlockWorkOrderLists();
    void ShowWorkOrderDeliveryStatus(const QString &number);
    void Toolbar2Click(const QString &key);
    void ConvertToProduct();
    // The delivery screen on this order (when the program has one).
    void OpenDelivery();

    // ---- The satellite dialogs ----
    QPushButton *scmd客戶單號 = nullptr;
    // The customer's order number edited in its dialog (saved with the order).
    void CustomerOrderButton();
    // The ganged items of the shown order in their dialog; the item count,
    // the mark and (when the dialog says so) the quantity come back.
    void GangButton();

    // The payment month the sheets propose for a blank cell from the order
    // date; shows the date message (and gives up) for an invalid date.
    void ProposePaymentMonth(LineSheet *s, int row);
    // The (table, column) of every box, list, tick and name label beyond the
    // header fields; an empty table is 訂單資料.
    QList<QPair<QString, QString>> boundColumns() const;

protected:
    std::optional<QString> storeNewestCode() override;
    std::optional<QString> storeMove(const QString &directionWord, const QString &current) override;
    void storeDelete(const QString &code, const Document *shown) override;
    std::optional<Document> readDocument(const QString &number) override;
    QString saveDocument(const Document &doc, const SaveRequest &request) override;
    QString copyDocument(const Document &doc, const QString &number, const QString &date) override;

    void beforeNewRecord() override;
    void newRecordDefaults() override;
    QWidget *newRecordFocus() override;
    void beforeShow() override;
    void afterShow(const QVariantMap &row) override;
    QVariantMap recordValues() const override;
    void onModeChanged(const QString &modeWord) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool lineEditEnding(int row, int col, QString &text) override;
    void lineChanged(int row, int col) override;
    void afterSaved(bool isNew) override;
    void showSavedAsStored(const RecordContent &written, const QVariantMap &sent) override;
private:

    // A box, list, tick or name label on the tabs (or beside the header)
    // with the column it shows and saves; an empty table is 訂單資料.
    struct Bound {
        QWidget *widget;
        QString table;
        QString column;
        bool shownAsNumber = false;  // a stored text shown as its number ("0" for none)
    };

    void buildHeader();
    void buildTabs();
    void buildSheets();
    QWidget *buildOtherPage();
    QWidget *buildDiePage();
    QWidget *buildBrandPage();
    QWidget *buildChargesPage();
    QWidget *buildRemarksPage();
    QWidget *wrapOutsourcingPage(QWidget *sheetPage);
    void connectRules();

    QLineEdit *newBox(const QString &name, int limit, int filter, const QString &table = QString(),
                      const QString &column = QString(), bool shownAsNumber = false);
    QComboBox *newList(const QString &name, const QString &category, const QString &table, const QString &column);
    QCheckBox *newTick(const QString &name, const QString &caption, const QString &table, const QString &column);
    void bind(QWidget *w, const QString &table, const QString &column, bool shownAsNumber = false);
    void fillBound(const Document &doc);
    QVariantMap sideValues(const QString &table) const;
    void addSideRows(Document &doc) const override;
    void clearOwnInputs();
    void setLists(bool unlocked);
    void setPaperLook(bool editable);
    bool paperBoxPressed(QLineEdit *box);
    void takeCustomer(bool found);
    void takeProduct();
    void takeStaff(int which);
    void findInto(const QStringList &row);

    // Sheet rules.
    bool outsourcingEdit(int row, int col, QString &text);
    bool purchaseEdit(int row, int col, QString &text);
    bool outsourcingPick(int row, int col);
    bool purchasePick(int row, int col);
    void purchaseTakeProduct(int row);
    void sheetTaken(LineSheet *s, int row, int col);
    bool sheetKey(LineSheet *s, const std::function<bool(int, Qt::KeyboardModifiers)> &own, int key,
                  Qt::KeyboardModifiers modifiers);

    std::shared_ptr<QMap<QString, QStringList>> m_phrases;  // the header lists' phrases, read once
    std::vector<Bound> m_bound;
    std::vector<QComboBox *> m_phraseLists;
    bool m_listsLoaded = false;
    bool m_layoutWriting = false;  // with their category in the "category" property
    Document m_shownDoc;
    QString m_shownCompletion;
    bool m_shownGanged = false;
    QString m_shownDelivery;
    QString m_shownCustomerName;
    double m_shownCustomerRate = 0;
    QString m_shownClosingDay;

    frm訂單作業系統(std::shared_ptr<QMap<QString, QStringList>> phrases, QWidget *parent);

public:
    // ---- Query and print panels, the undelivered list (workorder_form_panels.cpp) ----
    // The query options, list and print layouts of the screen.
    static void declarePanels(RecordFormSpec &s);
    // Query panel: the two sizes with their "＊" and "mm", the storage-location
    // lists, the range a 品名 search applies, and the sort frame.
    std::array<QLineEdit *, 2> txt查詢尺寸{};  // txt查詢內容(4), (5)
    QLabel *lbl尺寸乘 = nullptr, *lbl尺寸單位 = nullptr;
    QComboBox *cbo刀模儲位查詢 = nullptr, *cbo樣品儲位查詢 = nullptr;
    QLabel *lbl查詢日期範圍 = nullptr;
    QGroupBox *Frame12 = nullptr;
    std::array<QRadioButton *, 5> opt排序方式{};
    int sortOrder() const;
    // Print panel: 金額不印, shown with the print ticket only.
    QCheckBox *chk金額 = nullptr;
    QPushButton *scmd未送清明細表 = nullptr;
    // 未送清明細: refused without the right, else every undelivered order previewed.
    void UndeliveredList();

protected:
    db::Statement buildQuery() const override;
    bool onQueryOptionChosen(int index) override;
    void beforeQueryOnEntry() override;
    void rememberQueryTexts() override;
    void restoreQueryTexts() override;
    void printRecords(bool preview) override;
    void onPrintStyleChosen(int index) override;
    void ownToolbarKey(const QString &key) override;

private:
    void buildPanels();
    void showAppliedRange(int condition);
    QString m_lastSizes[2];  // the size boxes' texts at the last query
    bool m_storeListsFilled = false;
};

// Registers the form for the main window's 訂單作業系統 tile.
void RegisterWorkOrderForm();
