#pragma once
// The file's driver (driver.h says what a driver answers): the database as
// one SQLite file that every workstation's program opens, a connection of
// its own for each action; and the functions of the SQL both engines read
// that the file lacks.

#include "platform/db/driver.h"

struct sqlite3;

namespace db {

namespace file {
struct OpenedFile;
}

class FileDriver final : public Driver {
public:
    Engine engine() const override { return Engine::File; }

    // Opens `file` (not the data folder's database: never kept).
    void open(Connection &c, const QString &file) const;

    void take(Connection &c) const override;
    void letGo(Connection &c) const override;
    void closeIdle() const override;
    int connectionsInUse() const override;
    void sendAhead(const QString &) const override {}

    QSqlQuery exec(Connection &c, const QString &sql, const QVariantList &params) const override;
    int execute(Connection &c, const QString &sql, const QVariantList &params, Refusal refusal) const override;
    RowArray selectRange(Connection &c, const QString &sql, const QVariantList &params, qint64 skip, qint64 count,
                         bool *more) const override;
    CellRows selectCells(Connection &c, const QString &sql, const QVariantList &params) const override;
    void readTexts(Connection &c, const QString &sql, const QVariantList &params,
                   const std::function<void(const char *utf8, int bytes)> &take) const override;
    QVariant scalar(Connection &c, const QString &sql, const QVariantList &params) const override;
    bool prepares(Connection &c, const QString &sql, QString *why) const override;
    void execScript(Connection &c, const QString &script) const override;
    bool insertsInBatches() const override { return false; }

    void beginWrite(Connection &c) const override;
    void commit(Connection &c, const std::function<void()> &over) const override;
    void rollback(Connection &c) const override;
    bool writesTheDatabase(const Connection &c) const override;

    std::unique_ptr<CursorReader> openCursor(const Statement &list, qint64 firstRows) const override;
    Statement rowsAfter(const Statement &list, const CellRows &rows, int row, qint64 limit) const override;

    MaintenanceResult reorganise(const ProgressFn &progress) const override;
    MaintenanceResult backup(const QString &target, const ProgressFn &progress) const override;
    MaintenanceResult replaceContent(const ContentFillFn &fill, const ProgressFn &progress) const override;
    std::unique_ptr<EngineHold> beginSnapshot(Connection &c, const QString &work) const override;
    void endSnapshot(Connection &c) const override;
    std::unique_ptr<EngineHold> holdMark(const QString &tool) const override;
    QString markedTool() const override;
    bool isWorkingFile(const QString &path) const override;
    RepairReport repair(const QString &path) const override;

    ErrorKind classify(const QString &code, const QString &text) const override;
    DbError errorOf(const QSqlError &e, const QString &statement) const override;
    // What the engine's result `code` and text mean for a call, logged.
    DbError engineError(int code, const QString &text, const QString &statement) const;

    QStringList tables(Connection &c) const override;
    QStringList views(Connection &c) const override;
    bool hasTable(Connection &c, const QString &name) const override;
    std::vector<ColumnInfo> columnInfo(Connection &c, const QString &table) const override;
    QStringList statements(const QString &script) const override;
    QString schemaStatement(const QString &statement) const override { return statement; }
    QStringList schemaPreamble() const override { return {}; }

private:
    static void use(Connection &c, const file::OpenedFile &opened);
};

const FileDriver &fileDriver();

// Added to each file connection as it opens (the server gets them with its
// schema): val(x), the number a text begins with as the file's cast to
// real reads it (none reading 0, Null staying Null); md5(x), the digest of
// a value's bytes in hexadecimal, as the server's.
void addFileFunctions(sqlite3 *handle);

// The engine's text of an error with `code`, a full disk said so.
QString fileErrorText(int code, const QString &engineText);

} // namespace db
