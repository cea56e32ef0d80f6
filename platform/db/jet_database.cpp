/*
 * Reads an Access file by running the mdbtools programs and parsing what they print. JetDatabase
 * lists the tables once when it is made and opens a JetTable for one by name. A JetTable first
 * runs the schema and count tools to their end, then starts mdb-export, which keeps running while
 * next() takes rows out of its CSV output. Columns and row count are therefore set before the
 * first row is asked for, but a failing export may show only after rows were handed out.
 */
#include "platform/db/jet_database.h"

#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "platform/db/db_error.h"
#include "platform/text/csv_reader.h"

namespace db {

namespace {

// A character set already in the environment wins; CP950 is only the fallback.
QProcessEnvironment toolEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Text in a Jet 3 file is in the code page of the machine that wrote it.
    if (!env.contains(QStringLiteral("MDB_JET3_CHARSET")))
        env.insert(QStringLiteral("MDB_JET3_CHARSET"), QStringLiteral("CP950"));
    return env;
}

// Looked up before the start, so that a missing program gets a message of its own.
QString toolPath(const QString &tool)
{
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty())
        throw DbError(QStringLiteral("找不到 mdbtools 的程式 %1, 無法讀取 Access 資料庫檔案").arg(tool));
    return path;
}

// What the tool wrote to its error output explains most; where it wrote nothing, as when it never
// started, QProcess's own error text is used.
QString toolFailure(const QString &tool, QProcess &p)
{
    const QString text = QString::fromUtf8(p.readAllStandardError()).trimmed();
    const QString why = text.isEmpty() ? p.errorString() : text;
    logError(tool, why, p.exitCode());
    return QStringLiteral("%1: %2").arg(tool, why);
}

QByteArray runTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.setProcessEnvironment(toolEnvironment());
    p.start(toolPath(tool), args);
    // Waits without a time limit; QProcess collects the output meanwhile, so a long one does not
    // stall the tool. The order matters, as the exit status and code mean something only once the
    // process has finished.
    if (!p.waitForStarted() || !p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw DbError(toolFailure(tool, p));
    return p.readAllStandardOutput();
}

class JetTable : public OldTable {
public:
    JetTable(const QString &path, const QString &name)
    {
        // The column types, for the binary ones that mdb-export writes as hex.
        static const QRegularExpression line(QStringLiteral("^\\s*\\[(.+)\\]\\s+(\\S.*?),?\\s*$"));
        const QString schema = QString::fromUtf8(runTool(QStringLiteral("mdb-schema"), {QStringLiteral("-T"), name,
                                                 QStringLiteral("--no-relations"), QStringLiteral("--no-indexes"), path}));
        QHash<QString, bool> binary;
        for (const QString &l : schema.split(QLatin1Char('\n'))) {
            // A line such as "[Photo] OLE," gives the name Photo and the type OLE, without the
            // comma. Lines without a bracketed name are passed over.
            const QRegularExpressionMatch m = line.match(l);
            if (m.hasMatch()) {
                const QString type = m.captured(2);
                binary.insert(m.captured(1).toLower(), type.startsWith(QLatin1String("OLE")) || type.startsWith(QLatin1String("Binary")));
            }
        }
        // Output that is no number counts as 0 rows.
        rowCount = QString::fromUtf8(runTool(QStringLiteral("mdb-count"), {path, name})).trimmed().toLongLong();

        m_export.setProcessEnvironment(toolEnvironment());
        // Binary values come as hex, which next() decodes, and dates in one fixed form whatever
        // the tool's defaults are.
        m_export.start(toolPath(QStringLiteral("mdb-export")),
                       {QStringLiteral("-b"), QStringLiteral("hex"), QStringLiteral("-D"), QStringLiteral("%Y/%m/%d"),
                        QStringLiteral("-T"), QStringLiteral("%Y/%m/%d %H:%M:%S"), path, name});
        if (!m_export.waitForStarted())
            throw DbError(toolFailure(QStringLiteral("mdb-export"), m_export));
        CsvRecord header;
        // The first record of the export holds the column names, so it must be taken here, before
        // next() reads rows.
        if (!nextRecord(&header))
            throw DbError(QStringLiteral("mdb-export: 讀不到資料表 %1 的欄位").arg(name));
        for (const CsvField &f : header) {
            columns << QString::fromUtf8(f.bytes);
            // Kept in step with `columns` by index. Names are compared in lower case on both
            // sides, and a column the schema did not show is read as text.
            m_binary << binary.value(columns.last().toLower());
        }
    }
    ~JetTable() override
    {
        // A table let go before its last row leaves the export running; it is ended and waited for
        // before its QProcess is destroyed.
        if (m_export.state() != QProcess::NotRunning) {
            m_export.kill();
            m_export.waitForFinished();
        }
    }

    bool next(QVariantList *row) override
    {
        CsvRecord r;
        // At the end `row` is left as it was; it is cleared only when a record has come.
        if (!nextRecord(&r))
            return false;
        row->clear();
        for (int i = 0; i < columns.size(); ++i) {
            const CsvField f = i < r.size() ? r.at(i) : CsvField();
            // Only quotes tell a missing value from empty text: the record a,,"" gives "a", a null
            // and an empty string.
            if (f.bytes.isEmpty() && !f.quoted)
                *row << QVariant();
            else if (m_binary.value(i))
                *row << QByteArray::fromHex(f.bytes);
            else
                *row << QString::fromUtf8(f.bytes);
        }
        return true;
    }

private:
    // Asks the parser first and reads more output only when it has no whole record, so that rows
    // are handed on while the export still runs.
    bool nextRecord(CsvRecord *r)
    {
        while (!m_csv.next(r)) {
            if (m_ended)
                return false;
            const QByteArray bytes = m_export.readAllStandardOutput();
            if (!bytes.isEmpty()) {
                m_csv.feed(bytes);
                continue;
            }
            // Reached with nothing to read. The wait has no time limit and fails once no more
            // output can come.
            if (m_export.state() == QProcess::NotRunning || !m_export.waitForReadyRead(-1)) {
                m_export.waitForFinished(-1);
                // Output may have arrived between the last read and the end of the process;
                // without this read the last rows could be lost.
                m_csv.feed(m_export.readAllStandardOutput());
                // The exit code is known only now, so this can throw from next() in the middle of
                // a table: the rows given so far are then not the whole of it.
                if (m_export.exitStatus() != QProcess::NormalExit || m_export.exitCode() != 0)
                    throw DbError(toolFailure(QStringLiteral("mdb-export"), m_export));
                m_csv.finish();
                // The loop asks the parser again after this, and only when it has nothing left
                // does the reading end.
                m_ended = true;
            }
        }
        return true;
    }

    QProcess m_export;
    CsvReader m_csv;
    QList<bool> m_binary;
    bool m_ended = false;
};

class JetDatabase : public OldDatabase {
public:
    // The path whole, so that no name is taken by the tools for an option.
    explicit JetDatabase(const QString &path) : m_path(QFileInfo(path).absoluteFilePath())
    {
        // The tool prints one name to a line; the list is read once and not refreshed.
        for (const QString &t : QString::fromUtf8(runTool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), m_path}))
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!t.trimmed().isEmpty())
                m_tables << t.trimmed();
    }
    QStringList tables() override { return m_tables; }
    std::unique_ptr<OldTable> table(const QString &name) override
    {
        // The tools are given the name as storedName answers it from the list. A name not found
        // gives nullptr, while a tool's failure throws.
        const QString stored = storedName(m_tables, name);
        if (stored.isEmpty())
            return nullptr;
        return std::make_unique<JetTable>(m_path, stored);
    }

private:
    QString m_path;
    QStringList m_tables;
};

} // namespace

std::unique_ptr<OldDatabase> openJetDatabase(const QString &path) { return std::make_unique<JetDatabase>(path); }

} // namespace db
