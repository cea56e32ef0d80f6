#pragma once
// 大宗郵件明細 (customers) and 大宗郵件 (vendors): one form, told which side
// it lists. The candidates of a code range, optionally only those billed
// (paid) in one month, are loaded into a sheet ticked "Y"; the user adds
// rows by code, short name or the picker, un-ticks rows, corrects contacts
// and removes rows; each of the four outputs saves the ticked rows as the
// side's list and previews it as the postal list or the labels (the two
// envelopes save the list and check it, and show nothing).

#include <QString>
#include <QWidget>

#include <optional>

#include "accounts/bulk_mail_store.h"
#include "core/list_selection_form.h"
#include "platform/db/rowarray.h"

class LineSheet;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class Sheet;

class BulkMailForm : public QWidget {
public:
    enum class Kind { Customers, Vendors };
    explicit BulkMailForm(Kind kind, QWidget *parent = nullptr);

    // 0 read, 1 the master is empty, 9 failed (shown).
    int LoadBulkMailLookupList();
    // 確認: the candidates of the range and month into the sheet.
    void LoadBulkMailCandidates();
    // The ticked rows saved as the list; the joined rows of the saved list,
    // or none after a failure (shown).
    std::optional<RowArray> SaveBulkMailList();
    // "郵件明細", "橫式標籤", "橫式信封" or "直式信封".
    void PrintBulkMail(const QString &kind);
    int UsedRowCount() const;

    QLineEdit *txt代號[2] = {nullptr, nullptr};  // txt客戶代號 / txt廠商代號, elements 0 and 1
    QLabel *lbl簡稱[2] = {nullptr, nullptr};     // lbl客戶簡稱 / lbl廠商簡稱
    QLineEdit *txt年月 = nullptr;                // txt請款年月 / txt付款年月
    QPushButton *cmd確認 = nullptr;
    QPushButton *cmd輔助 = nullptr;
    QPushButton *cmd刪除 = nullptr;
    QPushButton *scmd郵件明細 = nullptr;
    QPushButton *scmd橫式標籤 = nullptr;
    QPushButton *scmd橫式信封 = nullptr;
    QPushButton *scmd直式信封 = nullptr;
    QPushButton *ssc回前畫面 = nullptr;
    LineSheet *Lines = nullptr;
    Sheet *fml明細 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // A party as the row takes it.
    struct Party {
        QString code, shortName, phone, contact;
    };
    int column(const QString &heading) const;
    bool isListed(const QString &code) const;
    void FillBulkMailRow(int row, const Party &party);
    bool codeEditEnding(int row, QString &text);
    bool pickForRow(int row);
    bool sheetKey(int key);
    bool toggleClick(int row, int col);
    void emptyRow(int row);

    bulkmail::Side m_side;
    PartyKind m_party;
    QString m_monthMessage;    // 「請款年月」日期輸入錯誤!
    QString m_repeatMessage;   // 此筆客戶資料重複! 請重新點選資料!
    RowArray LookupList;
    bool m_firstActivation = true;
};

void RegisterBulkMailForms();
