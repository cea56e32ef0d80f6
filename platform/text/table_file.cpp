/*
 * Turns rows of values into delimited text and writes them through a QSaveFile. Both writeRow
 * overloads end in TableField for each field and in write for the encoding. Write errors do not
 * surface row by row: they show at commit, which must come after the last row because it closes
 * the file.
 */
#include "platform/text/table_file.h"

#include <QDir>

#include "platform/text/big5.h"

QString TableField(const QVariant &value, const TableFileFormat &format)
{
    if (!value.isValid() || value.isNull())
        return QString("");
    const QString text = value.toString();
    if (format.quoting == FieldQuoting::None)
        return text;
    if (!text.contains(format.separator) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\r')) &&
        !text.contains(QLatin1Char('\n')))
        return text;
    // Inner quotes are doubled before the outer ones are added, or those would be doubled too: 5"x
    // becomes "5""x".
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

TableFileWriter::TableFileWriter(const QString &path, TableFileFormat format) : m_file(path), m_format(std::move(format))
{
    if (!m_file.open(QIODevice::WriteOnly))
        throw TextFileError(failure());
    // The mark has to be the first bytes of the file, so it goes out here, ahead of any row.
    if (m_format.encoding == TextEncoding::Utf8WithBom)
        m_file.write("\xEF\xBB\xBF");
}

void TableFileWriter::writeRow(const QVariantList &fields)
{
    QStringList texts;
    texts.reserve(fields.size());
    for (const QVariant &v : fields)
        texts << TableField(v, m_format);
    write(texts.join(m_format.separator) + m_format.lineEnd);
}

void TableFileWriter::writeRow(const QStringList &fields)
{
    QVariantList values;
    values.reserve(fields.size());
    for (const QString &f : fields)
        values << f;
    // Goes through the variant overload so that text rows get the same quoting.
    writeRow(values);
}

void TableFileWriter::write(const QString &text)
{
    // A failed write is remembered by the file and refused at commit.
    m_file.write(m_format.encoding == TextEncoding::Big5 ? toBig5(text) : text.toUtf8());
}

void TableFileWriter::commit()
{
    if (!m_file.commit())
        throw TextFileError(failure());
}

QString TableFileWriter::failure() const
{
    // The two-argument arg fills both places in one pass, so a %2 within the file name stays as it
    // is.
    return QStringLiteral("無法寫入檔案 %1: %2").arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString());
}
