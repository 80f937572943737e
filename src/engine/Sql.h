#pragma once
// The SQL access facility over SQLite: open a database file, create tables from record types, run
// statements with positional `?` parameters and map query rows onto records by column name.
// Errors never throw: they are logged (one line naming the statement and SQLite's message) and the
// call reports failure (-1, false or no rows), so the game goes on.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// One SQL value: null, integer, real or text.
struct SqlValue {
    std::variant<std::monostate, std::int64_t, double, std::string> value;

    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    SqlValue(int v) : value(std::int64_t{v}) {}
    SqlValue(long v) : value(std::int64_t{v}) {}
    SqlValue(long long v) : value(std::int64_t{v}) {}
    SqlValue(unsigned v) : value(std::int64_t{v}) {}
    SqlValue(unsigned long v) : value(static_cast<std::int64_t>(v)) {}
    SqlValue(unsigned long long v) : value(static_cast<std::int64_t>(v)) {}
    SqlValue(bool v) : value(std::int64_t{v ? 1 : 0}) {}
    SqlValue(double v) : value(v) {}
    SqlValue(const char* v) : value(std::string(v ? v : "")) {}
    SqlValue(std::string v) : value(std::move(v)) {}
    SqlValue(std::string_view v) : value(std::string(v)) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(value); }
    bool IsInt() const { return std::holds_alternative<std::int64_t>(value); }
    bool IsDouble() const { return std::holds_alternative<double>(value); }
    bool IsText() const { return std::holds_alternative<std::string>(value); }
    // Conversions as SQLite makes them: numbers from text parse a leading number, null is 0 or "".
    std::int64_t AsInt64() const;
    double AsDouble() const;
    std::string AsText() const;

    bool operator==(const SqlValue&) const = default;
};

using SqlParams = std::vector<SqlValue>;
using SqlRow = std::map<std::string, SqlValue>;

// Column flags; combine with |.
enum class SqlColumn : unsigned { None = 0, PrimaryKey = 1, NotNull = 2, Unique = 4 };
constexpr SqlColumn operator|(SqlColumn a, SqlColumn b) {
    return static_cast<SqlColumn>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool HasFlag(SqlColumn set, SqlColumn flag) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) != 0;
}

// One cell of the current result row, read with SQLite's own type conversions.
class SqlCell {
public:
    SqlCell(sqlite3_stmt* stmt, int index) : mStmt(stmt), mIndex(index) {}
    bool IsNull() const;
    std::int64_t Int64() const;
    double Double() const;
    std::string Text() const;
    SqlValue Value() const;  // by the cell's storage class

private:
    sqlite3_stmt* mStmt;
    int mIndex;
};

// The current row of a running query.
class SqlRowView {
public:
    explicit SqlRowView(sqlite3_stmt* stmt) : mStmt(stmt) {}
    int ColumnCount() const;
    std::string_view ColumnName(int index) const;
    SqlCell Cell(int index) const { return SqlCell(mStmt, index); }

private:
    sqlite3_stmt* mStmt;
};

struct SqlColumnInfo {
    std::string name;
    std::string sqlType;  // as written in CREATE TABLE
    SqlColumn flags = SqlColumn::None;
};

// Describes how a record type maps to a table. A record type T provides
//     static void DescribeTable(engine::SqlTable<T>& t);
// which names the table and lists its columns in table order.
template <class T>
class SqlTable {
public:
    void Name(std::string name) { mName = std::move(name); }

    // Field types int, int64, bool, double, std::string; `sqlType` overrides the declared column type.
    template <class M>
    void Column(std::string name, M T::*member, SqlColumn flags = SqlColumn::None, std::string sqlType = {}) {
        static_assert(std::is_same_v<M, int> || std::is_same_v<M, std::int64_t> || std::is_same_v<M, bool> ||
                          std::is_same_v<M, double> || std::is_same_v<M, std::string>,
                      "SqlTable columns are int, int64_t, bool, double or std::string");
        if (sqlType.empty()) sqlType = DefaultType<M>();
        mColumns.push_back({std::move(name), std::move(sqlType), flags});
        mSetters.push_back([member](T& record, const SqlCell& cell) {
            if (cell.IsNull()) return;  // a null keeps the record's default
            if constexpr (std::is_same_v<M, std::string>) {
                record.*member = cell.Text();
            } else if constexpr (std::is_same_v<M, double>) {
                record.*member = cell.Double();
            } else if constexpr (std::is_same_v<M, bool>) {
                record.*member = cell.Int64() != 0;
            } else if constexpr (std::is_same_v<M, int>) {
                record.*member = static_cast<int>(std::clamp<std::int64_t>(cell.Int64(), INT_MIN, INT_MAX));
            } else {
                record.*member = cell.Int64();
            }
        });
    }
    template <class M>
    void Column(std::string name, M T::*member, std::string sqlType) {
        Column(std::move(name), member, SqlColumn::None, std::move(sqlType));
    }

    const std::string& TableName() const { return mName; }
    const std::vector<SqlColumnInfo>& Columns() const { return mColumns; }
    // Index of the column called `name` (exact, else ASCII case-insensitive as SQLite compares), or -1.
    int FindColumn(std::string_view name) const;
    void Set(T& record, int column, const SqlCell& cell) const { mSetters[column](record, cell); }

    // The table of T, described once.
    static const SqlTable& Of() {
        static const SqlTable table = [] {
            SqlTable t;
            T::DescribeTable(t);
            return t;
        }();
        return table;
    }

private:
    template <class M>
    static const char* DefaultType() {
        if constexpr (std::is_same_v<M, std::string>)
            return "text";
        else if constexpr (std::is_same_v<M, double>)
            return "real";
        else
            return "integer";
    }

    std::string mName;
    std::vector<SqlColumnInfo> mColumns;
    std::vector<std::function<void(T&, const SqlCell&)>> mSetters;
};

// "CREATE TABLE IF NOT EXISTS ..." for a table description; identifiers double-quoted.
std::string SqlCreateTableStatement(const std::string& table, const std::vector<SqlColumnInfo>& columns);
// An identifier in double quotes, inner quotes doubled.
std::string SqlQuoteIdentifier(std::string_view name);
// Index in `columns` of the one called `name`: exactly, else ASCII case-insensitively; -1 if none.
int SqlFindName(const std::vector<SqlColumnInfo>& columns, std::string_view name);

enum class SqlOpenMode { ReadOnly, ReadWrite, ReadWriteCreate };

class Sql {
public:
    Sql() = default;
    ~Sql();
    Sql(const Sql&) = delete;
    Sql& operator=(const Sql&) = delete;
    Sql(Sql&& other) noexcept;
    Sql& operator=(Sql&& other) noexcept;

    // Opens the database file, closing any open one. False (and one log line) if it cannot be opened.
    bool Open(const std::string& path, SqlOpenMode mode = SqlOpenMode::ReadWriteCreate);
    bool IsOpen() const { return mDb != nullptr; }
    const std::string& Path() const { return mPath; }
    // Close is idempotent; Release also forgets the path and the last error.
    void Close();
    void Release();

    // Creates T's table if it is absent; an existing table keeps its rows (and its shape).
    template <class T>
    bool CreateTable() {
        const SqlTable<T>& table = SqlTable<T>::Of();
        return CreateTable(table.TableName(), table.Columns());
    }
    bool CreateTable(const std::string& table, const std::vector<SqlColumnInfo>& columns);

    // Runs one statement; returns the rows it changed (0 for statements that change none), or -1.
    int Execute(std::string_view sql, const SqlParams& params = {});

    // Runs one query and maps each row onto a T by column name: columns T lacks are ignored, fields the
    // row lacks (or holds null for) keep T's defaults. No rows on error.
    template <class T>
    std::vector<T> Query(std::string_view sql, const SqlParams& params = {}) {
        const SqlTable<T>& table = SqlTable<T>::Of();
        std::vector<T> records;
        std::vector<int> map;  // result column -> record column
        bool ok = ForEachRow(sql, params, [&](const SqlRowView& row) {
            if (map.empty()) {
                for (int i = 0; i < row.ColumnCount(); ++i)
                    map.push_back(table.FindColumn(row.ColumnName(i)));
            }
            T record{};
            for (int i = 0; i < static_cast<int>(map.size()); ++i) {
                if (map[i] >= 0) table.Set(record, map[i], row.Cell(i));
            }
            records.push_back(std::move(record));
        });
        if (!ok) records.clear();
        return records;
    }

    // Rows as column name -> value maps, for tools.
    std::vector<SqlRow> QueryRows(std::string_view sql, const SqlParams& params = {});

    // Calls `onRow` for every result row; false (and one log line) on error, in which case rows seen
    // before the error have already been passed on.
    bool ForEachRow(std::string_view sql, const SqlParams& params,
                    const std::function<void(const SqlRowView&)>& onRow);

    // SQLite's message for the last failed call, empty after a success.
    const std::string& LastError() const { return mLastError; }

private:
    sqlite3_stmt* PrepareBound(std::string_view sql, const SqlParams& params);
    void Fail(std::string_view sql, std::string_view message);

    sqlite3* mDb = nullptr;
    std::string mPath;
    std::string mLastError;
};

template <class T>
int SqlTable<T>::FindColumn(std::string_view name) const {
    return SqlFindName(mColumns, name);
}

}  // namespace engine
