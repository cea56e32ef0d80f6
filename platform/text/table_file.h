#pragma once
// Text files of rows for other programs: the spreadsheet exports (UTF-8
// with a byte-order mark) and the maintenance export (Big5). The file is
// written beside its name and put in place only when whole, so a failed
// write leaves an earlier file of that name as it was.

#include <QChar>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <stdexcept>

enum class TextEncoding {
    Utf8WithBom,
    Big5,  // a character Big5 cannot hold is written as "?"
};

enum class FieldQuoting {
    // A field holding the separator, a quote, CR or LF goes between quotes,
    // its quotes doubled.
    WhenNeeded,
    // Every field as it is.
    None,
};

struct TableFileFormat {
    TextEncoding encoding = TextEncoding::Utf8WithBom;
    QChar separator = QLatin1Char(',');
    FieldQuoting quoting = FieldQuoting::WhenNeeded;
    QString lineEnd = QStringLiteral("\r\n");
};

// A file that could not be written: its name and the system's text.
class TextFileError : public std::runtime_error {
public:
    explicit TextFileError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// One field as the format writes it: a Null (or invalid) value is empty,
// any other its text.
QString TableField(const QVariant &value, const TableFileFormat &format);

class TableFileWriter {
public:
    // Starts the file that will take the place of `path`; TextFileError when
    // it cannot be made.
    explicit TableFileWriter(const QString &path, TableFileFormat format = {});
    TableFileWriter(const TableFileWriter &) = delete;
    TableFileWriter &operator=(const TableFileWriter &) = delete;

    // One row: its fields between separators, then the line end.
    void writeRow(const QVariantList &fields);
    void writeRow(const QStringList &fields);
    // Puts the file in place; TextFileError when any write failed, the
    // earlier file then unchanged. A writer dropped without commit changes
    // nothing.
    void commit();

private:
    void write(const QString &text);
    QString failure() const;
    QSaveFile m_file;
    TableFileFormat m_format;
};
