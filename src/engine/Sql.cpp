/*
 * Runs SQL text against SQLite and turns result cells into C++ values. Execute and ForEachRow both
 * get a compiled, bound statement from PrepareBound, own it for the length of the call and step it
 * to its end; QueryRows is built on ForEachRow, and CreateTable on SqlCreateTableStatement and
 * Execute. Statement errors go through Fail, which logs them and keeps the message in mLastError
 * until a later success clears it. A statement needs a successful Open first, which also registers
 * writable connections with SaveSync.
 */
#include "engine/Sql.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/AsciiText.h"
#include "engine/Log.h"
#include "engine/SaveSync.h"

namespace engine {
namespace {

// Finalises the statement on every way out of a function, early error returns included. Close
// depends on it: sqlite3_close refuses a connection that still has live statements.
struct StmtDeleter {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// Log lines stay one line even for statements written across several.
std::string OneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    return line;
}

}  // namespace

// ---- SqlValue ----

std::int64_t SqlValue::AsInt64() const {
    if (auto* i = std::get_if<std::int64_t>(&value)) return *i;
    // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2. Text below parses its leading digits,
    // so "12abc" gives 12 and "abc" gives 0.
    if (auto* d = std::get_if<double>(&value)) return static_cast<std::int64_t>(*d);
    if (auto* s = std::get_if<std::string>(&value)) return std::strtoll(s->c_str(), nullptr, 10);
    return 0;
}

double SqlValue::AsDouble() const {
    if (auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&value)) return *d;
    if (auto* s = std::get_if<std::string>(&value)) return std::strtod(s->c_str(), nullptr);
    return 0.0;
}

std::string SqlValue::AsText() const {
    if (auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&value)) {
        char text[32];
        // 17 significant digits are enough to read back the same double, at the price of 0.1
        // printing as 0.10000000000000001. The longest results take 24 characters, so the buffer
        // holds them.
        std::snprintf(text, sizeof text, "%.17g", *d);
        return text;
    }
    if (auto* s = std::get_if<std::string>(&value)) return *s;
    return {};
}

// ---- cells and rows ----

bool SqlCell::IsNull() const { return sqlite3_column_type(mStmt, mIndex) == SQLITE_NULL; }
std::int64_t SqlCell::Int64() const { return sqlite3_column_int64(mStmt, mIndex); }
double SqlCell::Double() const { return sqlite3_column_double(mStmt, mIndex); }

std::string SqlCell::Text() const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mStmt, mIndex));
    if (!text) return {};
    // The length is asked for after the text, because sqlite3_column_text may convert the cell and
    // the byte count must be that of the converted form. Passing the length also keeps zero bytes
    // inside the text.
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(mStmt, mIndex)));
}

SqlValue SqlCell::Value() const {
    // The type is read before any conversion, since SQLite leaves it undefined afterwards. Blobs
    // share the default branch with text: SqlValue has no blob form, so their bytes arrive as a
    // string.
    switch (sqlite3_column_type(mStmt, mIndex)) {
        case SQLITE_INTEGER:
            return SqlValue(static_cast<long long>(Int64()));
        case SQLITE_FLOAT:
            return SqlValue(Double());
        case SQLITE_NULL:
            return SqlValue();
        default:
            return SqlValue(Text());
    }
}

int SqlRowView::ColumnCount() const { return sqlite3_column_count(mStmt); }

// The view points into memory owned by the statement, so a caller that keeps the name has to copy
// it, as QueryRows does.
std::string_view SqlRowView::ColumnName(int index) const {
    const char* name = sqlite3_column_name(mStmt, index);
    return name ? std::string_view(name) : std::string_view();
}

// ---- table descriptions ----

std::string SqlQuoteIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

int SqlFindName(const std::vector<SqlColumnInfo>& columns, std::string_view name) {
    // The exact pass covers the whole list before case is ignored: with columns "ID" and "id",
    // looking up "id" gives 1, not 0.
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].name == name) return static_cast<int>(i);
    }
    for (size_t i = 0; i < columns.size(); ++i) {
        if (EqualsNoCase(columns[i].name, name)) return static_cast<int>(i);
    }
    return -1;
}

std::string SqlCreateTableStatement(const std::string& table, const std::vector<SqlColumnInfo>& columns) {
    // Keys are counted first because SQLite accepts just one PRIMARY KEY clause per table. Two
    // integer key columns a and b give ("a" integer, "b" integer, PRIMARY KEY ("a", "b")).
    int keys = 0;
    for (const auto& c : columns) keys += HasFlag(c.flags, SqlColumn::PrimaryKey) ? 1 : 0;
    std::string sql = "CREATE TABLE IF NOT EXISTS " + SqlQuoteIdentifier(table) + " (";
    std::string keyList;
    for (size_t i = 0; i < columns.size(); ++i) {
        const SqlColumnInfo& c = columns[i];
        if (i > 0) sql += ", ";
        sql += SqlQuoteIdentifier(c.name) + " " + c.sqlType;
        if (HasFlag(c.flags, SqlColumn::PrimaryKey)) {
            // A single key stays on its column so an integer key remains the rowid.
            if (keys == 1)
                sql += " PRIMARY KEY";
            else
                keyList += (keyList.empty() ? "" : ", ") + SqlQuoteIdentifier(c.name);
        }
        if (HasFlag(c.flags, SqlColumn::NotNull)) sql += " NOT NULL";
        if (HasFlag(c.flags, SqlColumn::Unique)) sql += " UNIQUE";
    }
    if (keys > 1) sql += ", PRIMARY KEY (" + keyList + ")";
    return sql + ")";
}

// ---- connection ----

Sql::~Sql() { Close(); }

// mDb starts out null through its member initialiser, so the Close inside the assignment has
// nothing to do here.
Sql::Sql(Sql&& other) noexcept { *this = std::move(other); }

Sql& Sql::operator=(Sql&& other) noexcept {
    if (this != &other) {
        Close();
        mDb = other.mDb;
        mPath = std::move(other.mPath);
        mLastError = std::move(other.mLastError);
        // Leaves one owner of the handle; otherwise the destructor of `other` would close the
        // connection now held here.
        other.mDb = nullptr;
    }
    return *this;
}

bool Sql::Open(const std::string& path, SqlOpenMode mode) {
    // Comes before mPath changes, because Close names the old path when it logs a failure.
    Close();
    mPath = path;
    mLastError.clear();
    int flags = mode == SqlOpenMode::ReadOnly    ? SQLITE_OPEN_READONLY
                : mode == SqlOpenMode::ReadWrite ? SQLITE_OPEN_READWRITE
                                                 : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(path.c_str(), &mDb, flags, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(mDb, 2000);
        // SQLite reads the file lazily; look at it now so a file that is no database fails here.
        rc = sqlite3_exec(mDb, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and has to be
        // closed; without one, only the result code can be described.
        mLastError = mDb ? sqlite3_errmsg(mDb) : sqlite3_errstr(rc);
        LogError("Sql: cannot open database " + path + ": " + mLastError);
        sqlite3_close(mDb);
        mDb = nullptr;
        return false;
    }
    // Watch checks for a starter at this moment, so SetStarter has to run before Open for commits
    // to be noticed.
    if (mode != SqlOpenMode::ReadOnly) SaveSync::Watch(mDb);
    return true;
}

void Sql::Close() {
    if (!mDb) return;
    // Statements are finalised by the calls that made them, so nothing keeps the connection busy.
    if (sqlite3_close(mDb) != SQLITE_OK) {
        LogError("Sql: closing " + mPath + ": " + sqlite3_errmsg(mDb));
        // Lets SQLite free the connection once its last statement is finalised, so mDb can be
        // dropped either way.
        sqlite3_close_v2(mDb);
    }
    mDb = nullptr;
}

void Sql::Release() {
    Close();
    mPath.clear();
    mLastError.clear();
}

void Sql::Fail(std::string_view sql, std::string_view message) {
    mLastError = std::string(message);
    LogError("Sql: statement failed: " + OneLine(sql) + " -- " + mLastError);
}

// Returns a statement the caller must finalise, or null after Fail has reported the reason.
sqlite3_stmt* Sql::PrepareBound(std::string_view sql, const SqlParams& params) {
    if (!mDb) {
        Fail(sql, "database is not open");
        return nullptr;
    }
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(mDb, sql.data(), static_cast<int>(sql.size()), &raw, &tail) != SQLITE_OK) {
        Fail(sql, sqlite3_errmsg(mDb));
        return nullptr;
    }
    StmtPtr stmt(raw);
    // SQLite reports success with a null statement for text that is empty or only a comment.
    if (!stmt) {
        Fail(sql, "no statement");
        return nullptr;
    }
    // One statement per call: a second one would otherwise be silently skipped.
    const char* end = sql.data() + sql.size();
    if (tail && tail < end) {
        sqlite3_stmt* rest = nullptr;
        // Compiling the tail tells a real second statement from harmless leftovers: "SELECT 1; "
        // passes, "SELECT 1; SELECT 2" does not.
        sqlite3_prepare_v2(mDb, tail, static_cast<int>(end - tail), &rest, nullptr);
        if (rest) {
            sqlite3_finalize(rest);
            Fail(sql, "more than one statement");
            return nullptr;
        }
    }
    int count = sqlite3_bind_parameter_count(stmt.get());
    for (int i = 1; i <= count; ++i) {
        // A plain ? has no name, while :a, @a, $a and also ?1 have one and are refused.
        if (sqlite3_bind_parameter_name(stmt.get(), i)) {
            Fail(sql, "only positional ? parameters are supported");
            return nullptr;
        }
    }
    // SQLite would treat an unbound parameter as NULL without complaint, so the counts must match
    // exactly.
    if (count != static_cast<int>(params.size())) {
        Fail(sql, "statement takes " + std::to_string(count) + " parameters, " +
                      std::to_string(params.size()) + " given");
        return nullptr;
    }
    // SQLite numbers parameters from 1, hence i + 1. Text is bound as SQLITE_TRANSIENT, which
    // makes SQLite take its own copy, so `params` need not outlive this call.
    for (int i = 0; i < count; ++i) {
        const SqlValue& p = params[i];
        int rc = SQLITE_OK;
        if (auto* v = std::get_if<std::int64_t>(&p.value))
            rc = sqlite3_bind_int64(stmt.get(), i + 1, *v);
        else if (auto* d = std::get_if<double>(&p.value))
            rc = sqlite3_bind_double(stmt.get(), i + 1, *d);
        else if (auto* s = std::get_if<std::string>(&p.value))
            rc = sqlite3_bind_text64(stmt.get(), i + 1, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        else
            rc = sqlite3_bind_null(stmt.get(), i + 1);
        if (rc != SQLITE_OK) {
            Fail(sql, sqlite3_errmsg(mDb));
            return nullptr;
        }
    }
    return stmt.release();
}

int Sql::Execute(std::string_view sql, const SqlParams& params) {
    StmtPtr stmt(PrepareBound(sql, params));
    if (!stmt) return -1;
    // Example: after an UPDATE of 5 rows, a CREATE TABLE leaves sqlite3_changes64 at 5 but the
    // total unmoved, so the result is 0.
    sqlite3_int64 before = sqlite3_total_changes64(mDb);
    int rc;
    // Result rows are discarded, but stepping goes on until the statement has finished or failed.
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        Fail(sql, sqlite3_errmsg(mDb));
        return -1;
    }
    mLastError.clear();
    // sqlite3_changes keeps the count of the last INSERT/UPDATE/DELETE; only trust it if this one changed
    // rows.
    if (sqlite3_total_changes64(mDb) == before) return 0;
    return static_cast<int>(sqlite3_changes64(mDb));
}

bool Sql::ForEachRow(std::string_view sql, const SqlParams& params,
                     const std::function<void(const SqlRowView&)>& onRow) {
    StmtPtr stmt(PrepareBound(sql, params));
    if (!stmt) return false;
    // One view serves all rows, as it only reads the statement's current row. `onRow` must copy
    // what it wants to keep before the next step.
    SqlRowView row(stmt.get());
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) onRow(row);
    if (rc != SQLITE_DONE) {
        Fail(sql, sqlite3_errmsg(mDb));
        return false;
    }
    mLastError.clear();
    return true;
}

std::vector<SqlRow> Sql::QueryRows(std::string_view sql, const SqlParams& params) {
    std::vector<SqlRow> rows;
    bool ok = ForEachRow(sql, params, [&](const SqlRowView& row) {
        SqlRow values;
        // Rows are keyed by column name, so for SELECT 1 AS a, 2 AS a only the 2 remains.
        for (int i = 0; i < row.ColumnCount(); ++i)
            values[std::string(row.ColumnName(i))] = row.Cell(i).Value();
        rows.push_back(std::move(values));
    });
    // Drops rows gathered before an error so a partial result is not taken for a full one.
    // LastError tells a failure from a query without rows.
    if (!ok) rows.clear();
    return rows;
}

bool Sql::CreateTable(const std::string& table, const std::vector<SqlColumnInfo>& columns) {
    // Checked here because an empty column list would produce invalid SQL. Below, success is any
    // count from 0 up, since creating a table changes no rows.
    if (table.empty() || columns.empty()) {
        Fail("CREATE TABLE " + SqlQuoteIdentifier(table), "a table needs a name and columns");
        return false;
    }
    // IF NOT EXISTS: an existing table keeps its rows, and a read-only file whose tables exist is fine.
    return Execute(SqlCreateTableStatement(table, columns)) >= 0;
}

}  // namespace engine
