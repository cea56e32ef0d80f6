/*
 * Checks that CsvReader yields the same records however its input is cut up. readAll feeds the
 * text piece by piece, calls finish() and only then drains next(), and the test compares the field
 * bytes and, for two empty fields, the quoted flag.
 */
#include <gtest/gtest.h>

#include "platform/text/csv_reader.h"

namespace {

QList<QByteArray> bytesOf(const CsvRecord &r)
{
    QList<QByteArray> out;
    for (const CsvField &f : r)
        out << f.bytes;
    return out;
}

std::vector<CsvRecord> readAll(const QByteArray &text, int chunk)
{
    CsvReader reader;
    for (int at = 0; at < text.size(); at += chunk)
        reader.feed(text.mid(at, chunk));
    reader.finish();
    std::vector<CsvRecord> out;
    CsvRecord r;
    while (reader.next(&r))
        out.push_back(r);
    return out;
}

TEST(CsvReader, QuotedFieldsHoldSeparatorsQuotesAndLineEndsWhateverTheChunks)
{
    const QByteArray text = "a,\"b,c\",\"say \"\"hi\"\"\"\r\n"
                            "\"two\r\nlines\",,\"\"\n"
                            "last,row";
    // Chunks of 1 cut each doubled quote and each CR LF pair in two; 1000 exceeds the text, so it
    // arrives in one feed.
    for (int chunk : {1, 2, 3, 7, 1000}) {
        SCOPED_TRACE(chunk);
        const auto records = readAll(text, chunk);
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(bytesOf(records[0]), (QList<QByteArray>{"a", "b,c", "say \"hi\""}));
        EXPECT_EQ(bytesOf(records[1]), (QList<QByteArray>{"two\r\nlines", "", ""}));
        // An empty field between quotes is empty text; one without is nothing.
        EXPECT_FALSE(records[1][1].quoted);
        EXPECT_TRUE(records[1][2].quoted);
        EXPECT_EQ(bytesOf(records[2]), (QList<QByteArray>{"last", "row"}));
    }
}

} // namespace
