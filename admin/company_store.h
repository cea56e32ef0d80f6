#pragma once
// The company record: the single row of 公司基本資料 that heads the
// printouts. Readers take the first row; the save rewrites that row or adds
// it when the table has none.

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// The fixed one-line text the company form puts into 系統設定.
QString CompanySystemText();

struct CompanyData {
    QString 公司名稱;
    QString 請款名稱;
    QString 公司地址;
    QString 電話;
    QString 傳真;
    QString 統一編號;
    QString 稅藉編號;
    QString 啟用日期;
    QString 系統設定;
};

// The first row, each value trimmed and a missing one empty; nothing when
// the table has no row. Throws DbError.
std::optional<CompanyData> LoadCompanyData();

// The refusal of a 啟用日期 that is no date: printouts would show 115/13/40.
QString CompanyStartDateMessage();

// Rewrites the first row with the trimmed values, or adds the row (its
// three maintenance stamps without a value) when there is none; the stamps
// of an existing row are left alone. 啟用日期 is padded as a date box pads
// and refused (CompanyStartDateMessage) when it is no date. With `shown`
// (the row as the form read it or last saved it, all empty for none), a
// row another workstation changed since is refused (RecordOvertaken). One
// transaction. Throws DbError.
void SaveCompanyData(const CompanyData &data, const CompanyData *shown = nullptr);

// Writes the columns into the first row, or adds the row when the table has
// none (`nullWhenAdded` then without a value, the rest at their defaults).
// One transaction. Throws DbError.
void WriteFirstCompanyRow(const QStringList &columns, const QVariantList &values,
                          const QStringList &nullWhenAdded = {});
