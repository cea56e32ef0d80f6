#pragma once
// frm刀模管理系統: the die register on the record form, with the shape list
// that renumbers a die, the total of dies kept as the product of the two
// counts, the vendor look-up, the quick find "速查", the combined query and
// the two printouts (the half-sheet requisition and the die list).

#include <QString>

#include "core/record_form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordPicture;

class frm刀模管理系統 : public RecordForm {
public:
    explicit frm刀模管理系統(QWidget *parent = nullptr);

    QComboBox *cbo刀模型狀 = nullptr;
    QLineEdit *txt最近異動日, *txt刀模編號, *txt刀模尺寸[2], *txtR角, *txt刀模數, *txt跳模數, *txt模數, *txt模距,
        *txt跳距, *txt儲位, *txt廠商代號, *txt費用, *txt說明;
    QLabel *lbl廠商簡稱 = nullptr;
    RecordPicture *picture = nullptr;  // the frame 刀模圖案
    QPushButton *scmd廠商代號 = nullptr;
    QGroupBox *frame速查 = nullptr;
    QLineEdit *txt刀模編號1 = nullptr;
    QPushButton *scmd刀模編號查詢 = nullptr;
    // Query panel: the shape of the combined condition and the query boxes
    // (0 is the framework's txt查詢內容).
    QComboBox *cbo查詢內容 = nullptr;
    QLineEdit *txt查詢內容N[5] = {};
    // Print panel: the list's filters (shape, date range), shown for 明細表.
    QGroupBox *SSPanel1 = nullptr;
    QLineEdit *txt列印範圍2 = nullptr, *txt列印範圍3 = nullptr, *txt列印範圍4 = nullptr;

    // Quick find by number: the die in 修改, else the query list by number.
    void QuickFind();
    void PrintDies(bool preview);

protected:
    std::optional<QString> storeNewestCode() override;
    std::optional<QString> storeMove(const QString &directionWord, const QString &current) override;
    std::optional<QVariantMap> storeRead(const QString &code) override;
    QString storeProposeCode() override;
    QString storeSave(const QVariantMap &values, const SaveRequest &request) override;
    void storeDelete(const QString &code, const RecordContent *shown) override;
    std::optional<std::pair<int, int>> storePosition(const QString &code) override;

    void beforeNewRecord() override;
    void beforeShow() override;
    void afterShow(const QVariantMap &row) override;
    QVariantMap recordValues() const override;
    void onModeChanged(const QString &modeWord) override;
    db::Statement buildQuery() const override;
    void beforeQueryOnEntry() override;
    void rememberQueryTexts() override;
    void restoreQueryTexts() override;
    void printRecords(bool preview) override { PrintDies(preview); }
    void onPrintStyleChosen(int index) override;
    // A chosen query option leaves the focus where it was.
    bool onQueryOptionChosen(int index) override;
    // 綜合條件 begins with the shape; the other four read box 0.
    QWidget *conditionEntryBox(int option) const override;

private:
    void buildVendor();
    void buildQuickFind();
    void buildQueryBoxes();
    void buildListFilters();
    void shapeChosen();
    void countsChanged();
    void vendorEnter();
    void vendorButton();

    QString m_queryTexts[5];
};

// Registers the form for the main window's 產品管理 tile.
void RegisterDieForm();
