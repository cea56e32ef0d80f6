#pragma once
// Reads comma-separated records as other programs write them: a field
// between quotes may hold the separator, line ends and quotes (doubled).
// Records end at LF or CR LF outside quotes. The bytes are read as they
// come, so a long file or a program's output need not be held whole.

#include <QByteArray>
#include <QList>

#include <deque>

struct CsvField {
    QByteArray bytes;
    bool quoted = false;  // written between quotes (an unquoted empty field is a Null to some writers)
};
using CsvRecord = QList<CsvField>;

class CsvReader {
public:
    explicit CsvReader(char separator = ',') : m_separator(separator) {}

    void feed(const QByteArray &bytes);
    // The input has ended: a last record without a line end is complete.
    void finish();
    // The next complete record, when one is ready.
    bool next(CsvRecord *record);

private:
    void endField();
    void endRecord();

    char m_separator;
    enum class State { FieldStart, Plain, Quoted, QuoteInQuoted } m_state = State::FieldStart;
    bool m_pendingCr = false;
    CsvField m_field;
    CsvRecord m_record;
    std::deque<CsvRecord> m_ready;
};
