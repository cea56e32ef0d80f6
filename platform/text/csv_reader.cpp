/*
 * Splits a byte stream into records with a state machine that handles one byte at a time. feed
 * builds the current field, endField moves it into the current record, and endRecord queues that
 * record for next. All state lives in members, so a chunk may end anywhere, even between CR and
 * LF. finish must follow the last feed to release an unterminated record.
 */
#include "platform/text/csv_reader.h"

void CsvReader::endField()
{
    m_record.append(std::move(m_field));
    m_field = CsvField();
    m_state = State::FieldStart;
}

void CsvReader::endRecord()
{
    endField();
    m_ready.push_back(std::move(m_record));
    // A moved-from list has no promised content, so it is emptied before the next record.
    m_record.clear();
}

void CsvReader::feed(const QByteArray &bytes)
{
    for (const char ch : bytes) {
        if (m_pendingCr) {
            m_pendingCr = false;
            if (ch == '\n') {
                endRecord();
                continue;
            }
            // A lone CR outside quotes stays part of the field.
            m_field.bytes += '\r';
            if (m_state == State::FieldStart)
                m_state = State::Plain;
        }
        switch (m_state) {
        case State::FieldStart:
            if (ch == '"') {
                m_field.quoted = true;
                m_state = State::Quoted;
                continue;
            }
            m_state = State::Plain;
            [[fallthrough]];
        case State::Plain:
        // After a closing quote, "" goes back into the field, while other text continues it
        // unquoted: "ab"c gives abc.
        case State::QuoteInQuoted:
            if (ch == m_separator) {
                endField();
            } else if (ch == '\n') {
                endRecord();
            } else if (ch == '\r') {
                m_pendingCr = true;
            } else if (ch == '"' && m_state == State::QuoteInQuoted) {
                // A doubled quote inside a quoted field.
                m_field.bytes += '"';
                m_state = State::Quoted;
            } else {
                m_field.bytes += ch;
                m_state = State::Plain;
            }
            break;
        case State::Quoted:
            if (ch == '"')
                m_state = State::QuoteInQuoted;
            else
                m_field.bytes += ch;
            break;
        }
    }
}

void CsvReader::finish()
{
    if (m_pendingCr) {
        m_pendingCr = false;
        endRecord();
        return;
    }
    // Input "a," still owes an empty second field; input ending in LF owes nothing.
    if (m_state != State::FieldStart || !m_record.isEmpty() || !m_field.bytes.isEmpty())
        endRecord();
}

bool CsvReader::next(CsvRecord *record)
{
    if (m_ready.empty())
        return false;
    *record = std::move(m_ready.front());
    m_ready.pop_front();
    return true;
}
