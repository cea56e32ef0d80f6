#pragma once
// frm間接費用管理 and frm間接收入管理: one document form built for either kind
// of indirect document. A header of number, date and totals over a line
// sheet of subject, amount, staff and description; the subject and the
// member of staff are found by exact code or name, else picked; the totals
// follow the lines at the fixed 5 % and stay read-only. The query panel
// lists lines by number, subject or staff within a date range; the print
// panel prints the lines of the shown document, of every document or of a
// date and number range, by subject or by date.

#include <QString>

#include "accounts/indirect_store.h"
#include "core/document_form.h"

class QLineEdit;

class IndirectDocumentForm : public DocumentForm {
public:
    IndirectDocumentForm(indirect::Kind kind, QWidget *parent = nullptr);

    indirect::Kind kind() const { return m_kind; }

    QLineEdit *txt單號 = nullptr;
    QLineEdit *txt日期 = nullptr;
    QLineEdit *txt合計 = nullptr;
    QLineEdit *txt稅額 = nullptr;
    QLineEdit *txt總計 = nullptr;

    // The subject or employee whose code or name is exactly the text, into
    // PickedRow 0 and 1 (element 0 empty when none, or when the look-up
    // failed and said so).
    void LookUpIndirectSubject(const QString &text);
    void LookUpIndirectStaff(const QString &text);
    // What the print panel's choices select.
    indirect::ListSelection printChoice() const;
    void PrintIndirectList(bool preview);

protected:
    std::optional<QString> storeNewestCode() override;
    std::optional<QString> storeMove(const QString &directionWord, const QString &current) override;
    void storeDelete(const QString &code, const Document *shown) override;
    std::optional<Document> readDocument(const QString &number) override;
    QString saveDocument(const Document &doc, const SaveRequest &request) override;

    void newRecordDefaults() override;
    QWidget *newRecordFocus() override;
    void afterShow(const QVariantMap &row) override;
    void onModeChanged(const QString &modeWord) override;
    bool lineEditEnding(int row, int col, QString &text) override;
    db::Statement buildQuery() const override;
    void printRecords(bool preview) override { PrintIndirectList(preview); }

private:
    bool pickIntoLine(int row, int col);
    void lockTotals();

    indirect::Kind m_kind;
};

class frm間接費用管理 : public IndirectDocumentForm {
public:
    explicit frm間接費用管理(QWidget *parent = nullptr) : IndirectDocumentForm(indirect::Kind::Expense, parent) {}
};

class frm間接收入管理 : public IndirectDocumentForm {
public:
    explicit frm間接收入管理(QWidget *parent = nullptr) : IndirectDocumentForm(indirect::Kind::Income, parent) {}
};
